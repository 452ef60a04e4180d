// A signal connected to a window's handler: the handler's forms, and a failure it raises
// reaching the failure display instead of Qt.

#include "toolkit/ConnectHandler.h"
#include "base/Exception.h"
#include "toolkit/Application.h"
#include "toolkit/TLabel.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Handlers : public QObject {
public:
    QStringList calls;
    void WithArguments(TMouseButton, TShiftState, int x, int y) {
        calls << QStringLiteral("args %1,%2").arg(x).arg(y);
    }
    void WithSender(QObject* sender, TShiftState, int x, int y) {
        calls << QStringLiteral("sender %1 %2,%3").arg(sender->objectName()).arg(x).arg(y);
    }
    void SenderOnly(QObject* sender) { calls << QStringLiteral("only ") + sender->objectName(); }
    void Nothing() { calls << QStringLiteral("nothing"); }
    void Failing() { throw EFOpenError(QStringLiteral("Cannot open file x")); }
};

class ConnectHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        Application::SetFailureReporter([this](const QString& m) { failures << m; });
        label.setObjectName(QStringLiteral("Label1"));
    }
    void TearDown() override { Application::SetFailureReporter({}); }

    QStringList failures;
    TLabel label{nullptr, QString()};
    Handlers handlers;
};

TEST_F(ConnectHandlerTest, EachFormOfHandlerGetsWhatItTakes) {
    ConnectHandler(&label, &TLabel::MouseDown, &handlers, &Handlers::WithArguments);
    ConnectHandler(&label, &TLabel::MouseMove, &handlers, &Handlers::WithSender);
    ConnectHandler(&label, &TLabel::MouseUp, &handlers, &Handlers::SenderOnly);
    ConnectHandler(&label, &TLabel::MouseUp, &handlers, &Handlers::Nothing);
    emit label.MouseDown(TMouseButton::mbLeft, ssLeft, 3, 4);
    emit label.MouseMove(ssLeft, 5, 6);
    emit label.MouseUp(TMouseButton::mbLeft, {}, 7, 8);
    EXPECT_EQ(handlers.calls,
              QStringList({"args 3,4", "sender Label1 5,6", "only Label1", "nothing"}));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(ConnectHandlerTest, AFailureGoesToTheFailureDisplayAndTheConnectionEndsWithTheReceiver) {
    auto receiver = std::make_unique<Handlers>();
    ConnectHandler(&label, &TLabel::MouseUp, receiver.get(), &Handlers::Failing);
    emit label.MouseUp(TMouseButton::mbLeft, {}, 0, 0);
    EXPECT_EQ(failures, QStringList{"Cannot open file x"});

    receiver.reset();
    emit label.MouseUp(TMouseButton::mbLeft, {}, 0, 0);
    EXPECT_EQ(failures.size(), 1);
}

} // namespace
