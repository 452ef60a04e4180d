#pragma once

#include <QPointer>
#include <QPushButton>

// A push button. Clicking it gives its window the button's modal result (none by default).
// A focused button takes Enter itself and presses on Enter or Space. A default button is
// also pressed by an Enter that no control of its window kept for itself: a control that
// wants Enter (a memo) keeps it, whether or not a default button exists.
class TButton : public QPushButton {
    Q_OBJECT
public:
    enum class Default { No, Yes };

    TButton(QWidget* parent, const QString& caption);

    void SetModalResult(int result) { modalResult_ = result; }
    int ModalResult() const { return modalResult_; }
    void SetDefault(Default value);
    bool IsDefault() const { return default_ == Default::Yes; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyModalResult();

    int modalResult_ = 0;
    Default default_ = Default::No;
    QPointer<QWidget> watchedWindow_;
};
