// The create command: the five banks drawn on a thread of their own while
// the window keeps painting and its menus answer. The command still returns
// when the run has ended; Cancel (Esc) stops it before its next bank, and the
// old set stays whole, since the five are put in place only together.
#include "Unit1.h"

#include "Texts.h"
#include "bank/Report.h"
#include "bank/RunRecord.h"
#include "files/FileIO.h"
#include "fontfind/Fonts.h"
#include "text/Text.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <thread>

bool TForm1::WriteFontBank(const std::string& fileName, std::uint16_t first) {
    if (!painter_ || !job_ || !bank_)
        return ::WriteFontBank(fileName, first, FontDialog1->Font, CellBitmap, GlyphFormat,
                               BankBuffer).Ok;
    GlyphFacts* notes =
        lastRun_ && first % kGlyphsPerBank == 0 && first / kGlyphsPerBank < kBankTable.size()
            ? lastRun_->notes.data() + first
            : nullptr;
    const files::FileResult r =
        ::WriteFontBank(fileName, first, FontDialog1->Font, *painter_, BankBuffer, notes,
                        job_->Fixes, job_->Group, &bank_->Fixed, apart_.get(), &bank_->Alike);
    bank_->Reason = r.Reason;
    bank_->Bytes = std::span<const std::uint8_t>(BankBuffer, kBankSize);
    bank_->Canvas = CellBitmap->Canvas();
    return r.Ok;
}

void TForm1::CancelRun() {
    if (!running_)
        return;
    cancel_ = true;
    if (QAction* cancel = findChild<QAction*>(QStringLiteral("cancelRun")))
        cancel->setEnabled(false);
    cancelButton_->setEnabled(false);
    ShowNotice(tr("Cancelling…"), tr("The run stops before its next bank; the banks in the "
                                     "folder stay as they were."));
}

void TForm1::SetRunning(bool running) {
    running_ = running;
    // What would draw with the run's working objects, change its font or
    // folder, or read its record waits for its end; the rest answers.
    for (const char* name : {"zoomPreview", "chooseFont", "chooseFolder", "showLastBanks",
                             "showFolderBanks", "showSummary"})
        if (QAction* a = findChild<QAction*>(QString::fromLatin1(name))) {
            if (running)
                enabledBeforeRun_.insert(a, a->isEnabled());
            a->setEnabled(!running && enabledBeforeRun_.value(a, true));
        }
    if (QAction* cancel = findChild<QAction*>(QStringLiteral("cancelRun"))) {
        cancel->setEnabled(running);
        cancel->setVisible(running);
    }
    cancelButton_->setEnabled(running);
    cancelButton_->setVisible(running);
    // The recent lists, which change the font or folder, wait too.
    for (QMenu* recent : {recentFonts_, recentFolders_})
        recent->setEnabled(!running && !recent->isEmpty());
}

void TForm1::ButtonCreateClick() {
    if (running_)
        return;
    // Never into the working folder unasked (from a menu, the home folder):
    // with no folder chosen, one is asked for.
    if (outputFolder_.isEmpty()) {
        ChooseFolder();
        if (outputFolder_.isEmpty())
            return;
    }
    ButtonFont->setEnabled(false);
    ButtonCreate->setEnabled(false);
    ProgressBar1->setMaximum(static_cast<int>(kBankTable.size()));
    ProgressBar1->setValue(0);
    QStringList failures;
    const std::string dir = OutputFolder();
    const QString folder = QDir(QString::fromStdString(dir)).absolutePath();
    std::vector<std::string> bankLines(kBankTable.size()); // a written bank's line
    QStringList classLines;
    std::size_t attempted = 0; // banks tried, whether written or not
    QString stopped;           // why the run stopped before the last bank
    std::string stoppedBy;     // the same, from the run's thread
    bool outOfMemory = false;
    bool cancelled = false;    // a bank was refused because Cancel was asked
    std::string reportFailure;
    bool drawn = false; // a bank was drawn: the canvas has the run's font
    try {
        // The window's own working objects and a helper's draw each bank
        // together; the banks go into the folder chosen, else the current one.
        std::vector<BankWorkspace> workspaces{{CellBitmap, GlyphFormat}};
        if (BankThreads() > 1) {
            if (!helper_) {
                helper_ = std::make_unique<Helper>();
                helper_->Cell.SetPixelFormat(TPixelFormat::pf8bit);
                helper_->Cell.SetSize(kCellSize, kCellSize);
            }
            workspaces.push_back({&helper_->Cell, &helper_->Format});
        }
        painter_ = std::make_unique<BankPainter>(workspaces);
        apart_ = std::make_unique<LookAlikes>(FontDialog1->Font);
        lastRun_ = std::make_unique<RunRecord>();
        lastFolder_ = folder;
        lastFont_ = FontDialog1->Font;
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::exception& e) {
        stoppedBy = e.what();
    }
    if (!outOfMemory && stoppedBy.empty()) {
        const BankLineWords words = LineWords();
        cancel_ = false;
        SetRunning(true);
        ShowNotice(tr("Making the banks…"), tr("Into: %1").arg(folder) + QStringLiteral("\n") +
                                                tr("Esc cancels the run"));
        QEventLoop wait;
        std::atomic<bool> ended{false};
        std::thread worker([&] {
            try {
                // The one run: the folder's lock, its glyphs fixed by hand
                // put over the drawn ones, and the five banks put in place
                // together. Cancel is looked at before and after each bank:
                // a bank refused for it keeps the whole set out of place.
                auto step = [&](const BankJob& job, BankRun& r) {
                    hold_.WaitWhileHeld();
                    if (cancel_) {
                        cancelled = true;
                        r.Reason = "cancelled";
                        return false;
                    }
                    job_ = &job;
                    bank_ = &r;
                    const bool ok = WriteFontBank(job.Path, job.First);
                    job_ = nullptr;
                    bank_ = nullptr;
                    hold_.WaitWhileHeld();
                    if (ok && cancel_) {
                        cancelled = true;
                        r.Reason = "cancelled";
                        return false;
                    }
                    return ok;
                };
                // The record is filled, and its faces named, while the run
                // has its font open: a bank's line as it is drawn.
                RunRecorder recorder(*lastRun_, true);
                auto done = [&](std::size_t row, const BankRun& r) {
                    attempted = row + 1;
                    recorder.Bank(row, r);
                    drawn = drawn || r.Ok;
                    if (r.Ok)
                        bankLines[row] = Printable(BankLine(*lastRun_, row, words));
                    QProgressBar* bar = ProgressBar1;
                    const int value = static_cast<int>(row + 1);
                    QMetaObject::invokeMethod(bar, [bar, value] { bar->setValue(value); },
                                              Qt::QueuedConnection);
                };
                // Nor are they put in place while a question holds the run,
                // nor once it is cancelled.
                auto lastWord = [&]() -> std::string {
                    hold_.WaitWhileHeld();
                    if (!cancel_)
                        return {};
                    cancelled = true;
                    return "cancelled";
                };
                const BankSetRun run = RunBanks(dir, step, done, lastWord);
                if (!run.Refused.empty())
                    throw std::runtime_error(run.Refused);
                recorder.Finish(run);
                // Its report beside the banks, as make --report writes it,
                // for the bank browser's facts.
                if (run.Written()) {
                    const std::string text = ReportText(*lastRun_);
                    const std::string report =
                        (std::filesystem::path(dir) / kReportFileName).string();
                    if (auto r = files::ReplaceFile(report, text.data(), text.size()); !r)
                        reportFailure = Printable(kReportFileName) + ": " + Printable(r.Reason);
                }
                for (std::size_t row = 0; row < kBankTable.size() && !cancelled; ++row)
                    if (!run.Banks[row].Ok)
                        failures << QString::fromUtf8(kBankTable[row].FileName) +
                                        QStringLiteral(": ") +
                                        QString::fromStdString(Printable(run.Banks[row].Reason));
                attempted = kBankTable.size();
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            } catch (const std::exception& e) {
                stoppedBy = e.what();
            }
            ended = true;
            QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
        });
        wait.exec();
        // The application quitting ends every loop: the run stops at its
        // next bank, and is waited for.
        if (!ended)
            cancel_ = true;
        worker.join();
        SetRunning(false);
    }
    if (outOfMemory)
        stopped = tr("out of memory");
    else if (!stoppedBy.empty())
        stopped = QString::fromStdString(Printable(stoppedBy));
    if (!reportFailure.empty())
        failures << QString::fromStdString(reportFailure);
    // Under the em layout, where each class of running text was placed.
    if (!cancelled && stopped.isEmpty() && lastFont_.Layout == TLayout::Em && drawn)
        for (const TextClassFacts& t : CellBitmap->Canvas()->TextClasses(kCellSize, kCellSize))
            if (t.Placed)
                classLines << QString::fromStdString(Printable(TextClassLine(t, ClassWords())));
    painter_.reset();
    job_ = nullptr;
    bank_ = nullptr;
    // A cancelled run made nothing: there are no banks of it to show.
    if (cancelled)
        lastRun_.reset();
    // A run that stopped leaves the old set as it was: the bank it was on,
    // and every one after it, is named.
    for (std::size_t row = 0; !stopped.isEmpty() && row < kBankTable.size(); ++row) {
        const QString why = row == std::min(attempted, kBankTable.size() - 1)
                                ? stopped
                                : tr("not written: the run stopped");
        failures << QString::fromUtf8(kBankTable[row].FileName) + QStringLiteral(": ") + why;
        if (lastRun_)
            lastRun_->failed[row] = why.toStdString();
    }
    if (auto* show = findChild<QAction*>(QStringLiteral("showLastBanks")))
        show->setEnabled(lastRun_ != nullptr && attempted > 0);
    // What the run did: the folder and each bank's line, kept for the menu
    // and shown as the progress bar's tooltip.
    QStringList lines{tr("Folder: ") + folder};
    if (cancelled)
        lines << tr("Cancelled: the banks in the folder are as they were before the run.");
    lines << classLines;
    for (std::size_t row = 0; row < kBankTable.size(); ++row)
        if (!bankLines[row].empty() && lastRun_ && lastRun_->failed[row].empty())
            lines << QString::fromStdString(bankLines[row]);
    lines << failures;
    lastSummary_ = lines.join(QStringLiteral("\n\n")); // a bank's line wraps: a gap between them
    ProgressBar1->setToolTip(lastSummary_);
    // Said where the user looks without hovering: done, and where.
    const QString notice =
        cancelled           ? tr("Cancelled")
        : failures.isEmpty() ? tr("Made: %1").arg(QDir(folder).dirName().isEmpty()
                                                      ? folder
                                                      : QDir(folder).dirName())
                            : tr("Not made");
    ShowNotice(notice, lastSummary_);
    if (auto* summary = findChild<QAction*>(QStringLiteral("showSummary")))
        summary->setEnabled(true);
    // However the run ended, the bar is full until the next run; a
    // cancelled one is back at its start.
    QCoreApplication::removePostedEvents(ProgressBar1, QEvent::MetaCall);
    ProgressBar1->setValue(cancelled ? 0 : ProgressBar1->maximum());
    ButtonFont->setEnabled(true);
    ButtonCreate->setEnabled(true);
    QStringList skipped;
    for (const std::string& face : SkippedFallbackFaces())
        skipped << QString::fromStdString(Printable(face));
    if (!failures.isEmpty())
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("次のファイルを作成できませんでした。\n\n") +
                                 failures.join('\n'));
    else if (!skipped.isEmpty() && !cancelled)
        QMessageBox::warning(this, windowTitle(),
                             tr("Fallback faces that could not be opened were passed over:") +
                                 QStringLiteral("\n\n") + skipped.join('\n'));
    // Quit asked while the run went: the window closes now it has ended.
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        close();
    }
}
