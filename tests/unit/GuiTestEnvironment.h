#pragma once

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// Fonts and images want a GUI application; the offscreen platform needs no display. Tests
// that draw register one for the whole run with AddGlobalTestEnvironment.
class GuiTestEnvironment : public ::testing::Environment {
public:
    explicit GuiTestEnvironment(std::string name) : name_(std::move(name)) {}

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        argv_[0] = name_.data();
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};
