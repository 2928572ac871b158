// The window's commands: the menu bar with its shortcuts, the same commands
// on a right click, the keys that reach the form, and the notice of the
// last run at the bar's end.
#include "Unit1.h"

#include "Image.h"
#include "QuitKeys.h"
#include "Version.h"
#include "fontfind/Fonts.h"

#include <QAction>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

void TForm1::BuildMenus() {
    // The commands: the menu bar (with the usual shortcuts), and the same
    // for the bank browser, the folder and the last run on a right click.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* fontAction = new QAction(tr("&Font…"), this);
    fontAction->setObjectName(QStringLiteral("chooseFont"));
    fontAction->setShortcut(QKeySequence::Open);
    auto* createAction = new QAction(tr("&Make the banks"), this);
    createAction->setObjectName(QStringLiteral("makeBanks"));
    createAction->setShortcut(QKeySequence::Save);
    createAction->setEnabled(false);
    auto* lastBanks = new QAction(tr("Show the &banks just made"), this);
    lastBanks->setObjectName(QStringLiteral("showLastBanks"));
    lastBanks->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    lastBanks->setEnabled(false);
    auto* anyBanks = new QAction(tr("Show the banks of a &folder…"), this);
    anyBanks->setObjectName(QStringLiteral("showFolderBanks"));
    // Where the banks go, and what the last create run did.
    auto* folder = new QAction(tr("&Output folder…"), this);
    folder->setObjectName(QStringLiteral("chooseFolder"));
    folder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    auto* summary = new QAction(tr("&What the last run made…"), this);
    summary->setObjectName(QStringLiteral("showSummary"));
    summary->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    summary->setEnabled(false);
    auto* zoom = new QAction(tr("&Look closer at the preview…"), this);
    zoom->setObjectName(QStringLiteral("zoomPreview"));
    zoom->setShortcut(QKeySequence::ZoomIn);
    auto* cancelRun = new QAction(tr("&Cancel the run"), this);
    cancelRun->setObjectName(QStringLiteral("cancelRun"));
    cancelRun->setShortcut(QKeySequence::Cancel);
    cancelRun->setToolTip(tr("Stops the run (Esc); the banks in the folder stay as they were"));
    cancelRun->setEnabled(false);
    cancelRun->setVisible(false);
    addAction(cancelRun);
    connect(cancelRun, &QAction::triggered, this, &TForm1::CancelRun);
    // During a run, a Cancel button at the progress bar's end.
    cancelButton_ = new QPushButton(tr("Cancel"), client_);
    cancelButton_->setObjectName(QStringLiteral("cancelRunButton"));
    cancelButton_->setToolTip(cancelRun->toolTip());
    cancelButton_->setAutoDefault(false);
    cancelButton_->setGeometry(ProgressBar1->x() + ProgressBar1->width() - 64, ProgressBar1->y(),
                               64, ProgressBar1->height());
    cancelButton_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &TForm1::CancelRun);
    auto* quit = new QAction(tr("&Quit"), this);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::ApplicationShortcut); // from the bank browser too
    auto* about = new QAction(tr("&About Glyphsmith"), this);
    about->setObjectName(QStringLiteral("about"));
    addAction(lastBanks);
    addAction(anyBanks);
    addAction(folder);
    addAction(summary);
    addAction(quit);
    QMenu* file = menuBar_->addMenu(tr("&File"));
    file->addAction(fontAction);
    file->addAction(createAction);
    file->addAction(cancelRun);
    recentFonts_ = file->addMenu(tr("&Recent fonts"));
    recentFonts_->setObjectName(QStringLiteral("recentFonts"));
    file->addAction(folder);
    recentFolders_ = file->addMenu(tr("Recent output fol&ders"));
    recentFolders_->setObjectName(QStringLiteral("recentFolders"));
    ShowRecent();
    file->addAction(zoom);
    file->addSeparator();
    file->addAction(quit);
    QMenu* banks = menuBar_->addMenu(tr("&Banks"));
    banks->addAction(lastBanks);
    banks->addAction(anyBanks);
    banks->addAction(summary);
    auto* guide = new QAction(tr("&Guide"), this);
    guide->setObjectName(QStringLiteral("guide"));
    guide->setShortcut(QKeySequence::HelpContents);
    addAction(guide);
    connect(guide, &QAction::triggered, this, &TForm1::ShowGuide);
    QMenu* help = menuBar_->addMenu(tr("&Help"));
    help->addAction(guide);
    help->addAction(about);
    auto* aboutQt = help->addAction(tr("About &Qt"));
    aboutQt->setObjectName(QStringLiteral("aboutQt"));
    connect(aboutQt, &QAction::triggered, this, [this] { QMessageBox::aboutQt(this); });
    // The keyboard reaches the two buttons and the font's name; the preview
    // and the progress bar show, and take no focus. The buttons keep their
    // captions and are reached with Alt+N (font) and Alt+M (make).
    for (QWidget* passive : std::initializer_list<QWidget*>{Panel1, ImagePreview, ProgressBar1})
        passive->setFocusPolicy(Qt::NoFocus);
    ButtonFont->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    ButtonCreate->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    ButtonFont->setToolTip(tr("Choose the font (Alt+N, Ctrl+O)"));
    // When a run has finished: where its banks went, at the menu bar's end.
    runNotice_ = new QLabel(menuBar_);
    runNotice_->setObjectName(QStringLiteral("runNotice"));
    runNotice_->setTextFormat(Qt::PlainText);
    runNotice_->setContentsMargins(0, 0, 6, 0);
    menuBar_->setCornerWidget(runNotice_, Qt::TopRightCorner);
    connect(fontAction, &QAction::triggered, ButtonFont, &QPushButton::click);
    connect(createAction, &QAction::triggered, ButtonCreate, &QPushButton::click);
    // The menu's command is enabled with the button it stands for.
    ButtonCreate->installEventFilter(this);
    connect(lastBanks, &QAction::triggered, this, [this] { ShowBanks(true); });
    connect(anyBanks, &QAction::triggered, this, [this] { ShowBanks(false); });
    connect(folder, &QAction::triggered, this, &TForm1::ChooseFolder);
    connect(summary, &QAction::triggered, this, &TForm1::ShowSummary);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    new QuitKeys(this); // and from the dialogs, modal as they are
    connect(zoom, &QAction::triggered, this, &TForm1::ShowZoom);
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, tr("About Glyphsmith"),
                           tr("Glyphsmith for Corvane %1\n\nTurns a font into the five 16x16 "
                              "font bank files of the Corvane target.\nFreeType %2")
                               .arg(QString::fromUtf8(kGlyphsmithVersion),
                                    QString::fromStdString(FreeTypeVersion())) +
                               QStringLiteral("\n\n") +
                               tr("Free software under the MIT licence: anyone may use, copy, "
                                  "change and pass it on, keeping its copyright notice. It "
                                  "comes with no warranty."));
    });
}
