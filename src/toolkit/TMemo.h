#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// A plain-text area of lines. It keeps Enter and Escape for itself, so neither reaches
// the window's default button or closes anything; Tab moves the focus on. Read-only,
// it still takes the focus and lets the text be selected.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class Border { None, Single };
    enum class ScrollBars { None, Vertical, Horizontal, Both };
    enum class WordWrap { Off, On };
    enum class ReadOnly { No, Yes };

    explicit TMemo(QWidget* parent);

    // The text as lines: each entry one line, without its line end.
    void SetLines(const QStringList& lines);
    QStringList Lines() const;

    void SetColor(const QColor& color);
    void SetFontColor(const QColor& color);
    void SetBorder(Border border);
    void SetScrollBars(ScrollBars bars);
    void SetWordWrap(WordWrap wrap);
    void SetReadOnly(ReadOnly readOnly);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
