// The guide, shown in a window of the program's own: no other program is
// needed to read it.
#pragma once

#include <QWidget>

class QTextBrowser;

class GuideWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the Markdown file at path, its pictures beside it; links out of
    // it open in the desktop's browser.
    explicit GuideWindow(const QString& path, QWidget* parent = nullptr);
    QTextBrowser* Text() const { return text_; }

private:
    QTextBrowser* text_;
};
