#pragma once

#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "document/animation.h"
#include "files/file_lock.h"

namespace tarvin {

// An animation read on a thread of its own. The program starts reading the file named on its command
// line before the toolkit starts, so that reading a large file overlaps the making of the window; the
// window takes the result when it opens that file, as if it had read it then.
class ReadAhead {
public:
    explicit ReadAhead(std::string fileName);
    // Waits for the read when nobody took it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    const std::string& fileName() const { return fileName_; }
    bool taken() const { return taken_; }

    // Once only. Waits for the read, hands listener what the reader handed over, in the same order, then
    // gives doc the document as readAnimation into a fresh document leaves it, and identity the file's
    // identity from before the read; rethrows the read's error after that, as readAnimation throws it.
    void take(Animation& doc, DocumentListener& listener, std::optional<FileIdentity>& identity);

private:
    // What the reader handed over, kept for the window's thread.
    class Handed : public DocumentListener {
    public:
        void dimensionsText(const std::string& text) override { calls_.push_back({Kind::Dimensions, text, false}); }
        void loopFlag(bool loop) override { calls_.push_back({Kind::Loop, {}, loop}); }
        void coloursText(const std::string& text) override { calls_.push_back({Kind::Colours, text, false}); }
        void replay(DocumentListener& to) const;

    private:
        enum class Kind { Dimensions, Loop, Colours };
        struct Call {
            Kind kind;
            std::string text;
            bool flag;
        };
        std::vector<Call> calls_;
    };

    std::string fileName_;
    Animation doc_;
    Handed handed_;
    std::optional<FileIdentity> identity_;
    std::exception_ptr error_;
    bool taken_ = false;
    std::thread reader_;  // last: it starts once the rest is there
};

}  // namespace tarvin
