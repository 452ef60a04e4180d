#pragma once

#include "about/Unit2.h"
#include "main_window/Main.h"
#include "shell/ProgramWindows.h"
#include "viewer/Unit1.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A course folder in a temporary directory (with an empty Resource.dat), the program's
// settings as at start-up, and the three windows created from it in the program's order
// once the test has written its files. Failures are recorded instead of shown unless the
// test asks for the real box.
class CourseFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const QString& name) const;
    // Writes a file of the course, making its folders.
    void Write(const QString& name, const QByteArray& bytes) const;
    void CreateWindows();
    // From now on failures come up in the program's own failure box.
    void ShowFailures();
    // Shows the main window and waits until it is active.
    void ShowMainWindow() const;
    // Selects list entry index as a click would.
    void Select(int index) const;

    QTemporaryDir dir;
    QStringList failures;
    std::unique_ptr<ProgramWindows> windows;
    TMainForm* main = nullptr;
    TForm1* viewer = nullptr;
    TAboutBox* about = nullptr;
};
