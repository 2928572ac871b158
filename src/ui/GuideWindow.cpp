/*
 * Shows a local Markdown file in a text browser that fills a window, which Ctrl+W or Escape
 * closes.
 */
#include "GuideWindow.h"

#include "FitScreen.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

GuideWindow::GuideWindow(const QString& path, QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(tr("Glyphsmith guide"));
    text_ = new QTextBrowser(this);
    text_->setObjectName(QStringLiteral("guideText"));
    text_->setOpenExternalLinks(true);
    // The type is given outright, so the file is read as Markdown whatever its suffix; its
    // relative picture paths resolve against this URL.
    text_->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    FitToScreen(this, QSize(800, 700), parent);
    // Closed as other windows are: Ctrl+W, or Escape.
    new QShortcut(QKeySequence::Close, this, [this] { close(); });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
}
