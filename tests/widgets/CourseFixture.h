#pragma once

#include "about/Unit2.h"
#include "course/ProgramFolder.h"
#include "main_window/Main.h"
#include "shell/ProgramWindows.h"
#include "toolkit/Application.h"
#include "viewer/Unit1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A course folder in a temporary directory (with an empty Resource.dat), and the three windows
// created from it in the program's order. Failures are recorded instead of shown unless a test asks
// for the real box.
class CourseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetExecutablePathForTesting(dir.path() + "/labdesk");
        Application::SetTitle("Labtest");
        Application::SetFailureReporter([this](const QString& m) { failures << m; });
        // An empty picture file: no picture and no message, so the About box's creation
        // adds no failure of its own. Tests of the picture write or remove it.
        write("Resource.dat", {});
    }
    void TearDown() override {
        windows.reset();
        main = nullptr;
        viewer = nullptr;
        about = nullptr;
        Application::SetFailureReporter({});
        SetExecutablePathForTesting({});
    }
    QString path(const QString& rel) const { return dir.path() + "/" + rel; }
    void write(const QString& rel, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(rel)).path());
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void createWindows() {
        windows = std::make_unique<ProgramWindows>();
        main = MainForm;
        viewer = Form1;
        about = AboutBox;
    }

    QTemporaryDir dir;
    QStringList failures;
    std::unique_ptr<ProgramWindows> windows;
    TMainForm* main = nullptr;
    TForm1* viewer = nullptr;
    TAboutBox* about = nullptr;
};
