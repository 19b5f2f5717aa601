#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvin::cli {

enum ExitStatus { exitDone = 0, exitFailed = 1, exitUsage = 2 };

enum class Model { CF62, MC60 };

// File names are in the local 8-bit encoding. Frame numbers count from 1; each command returns its
// exit status, prints its output on stdout and its messages on stderr, and writes nothing when it fails.
int infoCommand(const std::string& file, bool json);
int exportCommand(const std::string& file, std::optional<int> frame, const std::optional<std::string>& outDir);
int newCommand(Model model, bool loop, const std::string& out, const std::vector<std::string>& pictures);
int addCommand(const std::string& file, int after, const std::optional<std::string>& out,
               const std::vector<std::string>& pictures);
int deleteCommand(const std::string& file, int frame, const std::optional<std::string>& out);
int loopCommand(const std::string& file, bool loop, const std::optional<std::string>& out);

}  // namespace tarvin::cli
