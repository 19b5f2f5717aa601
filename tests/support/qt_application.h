#pragma once

// A QCoreApplication for the whole test program, made before the first test and gone after the last:
// gtest_main brings none, and QProcess and Qt's image plugins want one. Including this is all it takes.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace tarvin::support {

class QtCoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tarvin_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};

// One for the program, however many of its files include this.
inline ::testing::Environment* const qtCoreEnvironment = ::testing::AddGlobalTestEnvironment(new QtCoreEnvironment);

}  // namespace tarvin::support
