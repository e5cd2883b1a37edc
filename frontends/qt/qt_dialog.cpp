/*
 * The Qt window that the core dialog logic, CVexloDlg, drives: it builds its controls from the
 * shared template, passes clicks, timers and the converter's exit to that logic, and answers its
 * calls to read and set controls, run choosers and ask questions. Controls are kept by id in
 * m_controls, and each placed widget's rectangle at the template size is kept in m_placed, so a
 * resize can move every one by how far the window differs from that size. Edit boxes show names
 * with undecodable characters replaced, while m_editTexts keeps the real name to hand back
 * unchanged. The core logic is made only after the controls are built and placed.
 */
#include "frontends/qt/qt_dialog.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/common/messages.h"
#include "core/convert/bit_rates.h"
#include "core/convert/job_paths.h"
#include "core/monitor/progress.h"
#include "core/monitor/timer_queue.h"
#include "frontends/qt/log_pane.h"
#include "frontends/qt/outcome_notice.h"

namespace vexlo {
namespace {

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// How a name shows in a box: a byte that is not UTF-8 (kept as U+DC80..U+DCFF) as U+FFFD.
QString Shown(std::wstring text) {
    // The string is taken by value, so only this copy changes; every value from D800 to DFFF,
    // which takes in DC80..DCFF, becomes U+FFFD.
    for (wchar_t& c : text) {
        const auto cp = static_cast<std::uint32_t>(c);  // NOLINT(bugprone-signed-char-misuse)
        if (cp >= 0xD800 && cp <= 0xDFFF) c = static_cast<wchar_t>(0xFFFD);
    }
    return Q(text);
}

// A chooser's pattern as the desktop's choosers take it. Names match whatever their case,
// as on Windows (a camera's CLIP.MP4 is a video file, and the core takes "X.TS" for a .ts
// file): Qt's own chooser ignores case, but the desktop's (GTK's, the portal's) match a
// pattern as it is written, so each letter is written in both cases. "*.*" is Windows'
// pattern for every file; here a name need not hold a point.
QString ChooserPattern(const std::wstring& pattern) {
    // Only the exact string; "*.mp4" goes through the letter loop.
    if (pattern == L"*.*") return QStringLiteral("*");
    QString spelled;
    for (const QChar c : Q(pattern)) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // A character without case, such as '*' or '.', is kept; a letter becomes a class of both
        // its cases, so "*.ts" becomes "*.[tT][sS]".
        if (lower == upper) {
            spelled += c;
        } else {
            spelled += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        }
    }
    return spelled;
}

}  // namespace

QtVexloDialog::QtVexloDialog(Services services, std::wstring startDir) : m_codec(&services.codec) {
    setWindowTitle(Q(DialogCaption()));
    setWindowIcon(QIcon(QStringLiteral(":/vexlo.svg")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    const QFontMetrics metrics(font());
    // The advance of all 52 letters goes to AverageCharWidth and the font's height is the other
    // unit, so dialog units follow the window's font.
    m_units = {AverageCharWidth(metrics.horizontalAdvance(
                   QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))),
               metrics.height()};
    // The template's size in pixels; resizeEvent measures every move against it.
    m_templateSize = {m_units.X(kDialogWidthDu), m_units.Y(kDialogHeightDu)};
    BuildControls();
    FitScreen();

    // Made after BuildControls and FitScreen, with this window passed in, and initialised at once.
    m_dlg =
        std::make_unique<CVexloDlg>(*this, services, DialogOptions::ForWindow(std::move(startDir)));
    m_dlg->OnInitDialog();
    // Set after OnInitDialog; ShowTitle checks m_attention before calling it, so a title shown
    // before this asks for nothing.
    m_attention = [this] { QApplication::alert(this); };
    m_dlg->SetRunEndedCallback([this](const RunOutcome& outcome) { OnRunEnded(outcome); });
    setAcceptDrops(true);
    // The result of initialisation: focus to the first enabled tab stop, QUIT.
    m_quit->setFocus();
}

QtVexloDialog::~QtVexloDialog() {
    // The timers are children of the window, deleted only after m_dlg, a member, is gone; they are
    // stopped first so none is left running past it.
    for (auto& [id, timer] : m_timers) timer->stop();
}

void QtVexloDialog::BuildControls() {
    QWidget* previous = nullptr;
    std::vector<QWidget*> built;
    // Controls are built in the template's order, which is also the tab order: each tab stop is
    // chained after the one before. `built` keeps every widget at its template index, IDC_STATIC
    // labels included, so kControlLabels can name a label by that index.
    for (const ControlTemplate& c : kDialogControls) {
        QWidget* w = nullptr;
        const QString text = Q(c.text);
        switch (c.kind) {
            case ControlKind::PushButton:
            case ControlKind::DefaultButton: {
                auto* button = new QPushButton(text, this);
                button->setAutoDefault(true);
                // m_quit is the template's DefaultButton; the constructor and eventFilter use it,
                // so the template needs one.
                if (c.kind == ControlKind::DefaultButton) {
                    button->setDefault(true);
                    m_quit = button;
                }
                w = button;
                break;
            }
            case ControlKind::Label:
                // A StatusLine gets the status-bar role from OutcomeAccessibleFactory; every other
                // label stays a plain QLabel.
                w = c.id == IDC_STATUS ? new StatusLine(text, this) : new QLabel(text, this);
                break;
            case ControlKind::Edit:
                w = new QLineEdit(this);
                break;
            case ControlKind::LogPane:
                m_pane = new LogPane(this);
                w = m_pane;
                break;
            case ControlKind::Progress:
                m_progress = new QProgressBar(this);
                m_progress->setTextVisible(false);
                m_progress->setRange(0, kProgressSteps);
                m_progress->setValue(0);
                w = m_progress;
                break;
            case ControlKind::DropList:
                m_queueList = new QComboBox(this);
                w = m_queueList;
                break;
            case ControlKind::ComboBox:
                m_bitRate = new QComboBox(this);
                m_bitRate->setEditable(true);
                // Typed text is never added as an entry, and no entry is chosen at first.
                m_bitRate->setInsertPolicy(QComboBox::NoInsert);
                for (const BitRate& rate : BITRATE_KBPS) m_bitRate->addItem(Q(rate.label));
                m_bitRate->setCurrentIndex(-1);
                // Keys typed into the bit-rate field reach its line edit, not the combo box, so
                // the filter is installed there too for Enter.
                m_bitRate->lineEdit()->installEventFilter(this);
                w = m_bitRate;
                break;
        }
        const bool list = c.kind == ControlKind::ComboBox || c.kind == ControlKind::DropList;
        // Both kinds of list get 14 units of height whatever the template says.
        const int height = list ? m_units.Y(14) : m_units.Y(c.height);
        w->setGeometry(m_units.X(c.x), m_units.Y(c.y), m_units.X(c.width), height);
        // The rectangle is recorded in pixels at the template size; resizeEvent works from it
        // rather than from the current geometry, so one resize does not add to the last.
        m_placed.push_back({w, c.id, {w->x(), w->y(), w->width(), w->height()}});
        w->setFocusPolicy(c.tabStop ? Qt::StrongFocus : Qt::NoFocus);
        w->setEnabled(!c.startsDisabled);
        // Every control is filtered, for Enter and for files dragged onto it.
        w->installEventFilter(this);
        if (c.tabStop) {
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
        }
        if (const wchar_t* name = AccessibleName(c.id)) w->setAccessibleName(Q(name));
        // IDC_STATIC is shared by many labels, so they are kept only in `built`.
        if (c.id != IDC_STATIC) m_controls[c.id] = w;
        built.push_back(w);
    }
    m_notice = new OutcomeNotice(this);
    // Given the status line's id as well, so Follow moves and stretches it exactly as the status
    // line.
    m_notice->setGeometry(Control(IDC_STATUS)->geometry());
    // The notice stands over the status line, and moves with it.
    const QWidget* status = Control(IDC_STATUS);
    m_placed.push_back(
        {m_notice, IDC_STATUS, {status->x(), status->y(), status->width(), status->height()}});
    // A screen reader names the edit boxes and the bit-rate list by their labels.
    for (const ControlLabel& pair : kControlLabels) {
        // setBuddy ties the label to its control, and the label's text becomes that control's
        // accessible name.
        static_cast<QLabel*>(built[pair.label])->setBuddy(Control(pair.control));
    }
    connect(static_cast<QPushButton*>(Control(IDOK)), &QPushButton::clicked, this, [this] {
        // Hidden before a run, so the Announce at its end makes a new notification.
        m_notice->Withdraw();
        m_dlg->OnBnClickedConvert();
    });
    // QUIT goes through reject(), which asks the core before closing.
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(static_cast<QPushButton*>(Control(IDC_BROWSE_SOURCE)), &QPushButton::clicked, this,
            [this] { m_dlg->OnBnClickedBrowseSource(); });
    connect(static_cast<QPushButton*>(Control(IDC_BROWSE_DEST)), &QPushButton::clicked, this,
            [this] { m_dlg->OnBnClickedBrowseDest(); });
    connect(static_cast<QPushButton*>(Control(IDC_BROWSE_FOLDER)), &QPushButton::clicked, this,
            [this] { m_dlg->OnBnClickedBrowseFolder(); });
    connect(static_cast<QPushButton*>(Control(IDC_QUEUE_REMOVE)), &QPushButton::clicked, this,
            [this] { m_dlg->OnBnClickedRemoveQueued(); });
    connect(static_cast<QPushButton*>(Control(IDC_OPEN_FOLDER)), &QPushButton::clicked, this,
            [this] { m_dlg->OnBnClickedOpenFolder(); });
    // The whole path of a queued file shows in the opened list.
    m_queueList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Long paths are cut at their start, so the file name at the end stays visible.
    m_queueList->view()->setTextElideMode(Qt::ElideLeft);
}

void QtVexloDialog::FitScreen() {
    PixelSize work = m_templateSize;
    if (const QScreen* shown = screen()) {
        // The window manager's frame comes around the dialog: a title bar and a border.
        const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        work = {shown->availableGeometry().width() - frame,
                shown->availableGeometry().height() - frame - title};
    }
    const PixelSize opening = OpeningSize(m_templateSize, work);
    // The least size is fitted within the opening size the same way.
    const PixelSize least =
        OpeningSize({m_units.X(kMinDialogWidthDu), m_units.Y(kMinDialogHeightDu)}, opening);
    setMinimumSize(least.width, least.height);
    resize(opening.width, opening.height);
}

void QtVexloDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int dx = width() - m_templateSize.width;
    // Both differences are against the template size, not the previous size: a window 100 pixels
    // wider than the template gives dx = 100 to every control, and Follow decides, by id, which of
    // them move or stretch.
    const int dy = height() - m_templateSize.height;
    for (const Placed& placed : m_placed) {
        const PixelRect r = Follow(placed.rect, placed.id, dx, dy);
        placed.widget->setGeometry(r.x, r.y, r.width, r.height);
    }
}

// Enter in an edit box, the log pane or the bit-rate field is a click on the default
// button, QUIT, while it is enabled; it never starts a conversion.
bool QtVexloDialog::eventFilter(QObject* watched, QEvent* event) {
    // Drags come first, so a file dropped on an edit box does not land in it as text.
    if (HandleDrag(watched, event)) return true;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on a push button is left to that button; anywhere else it is eaten, even while
        // QUIT is disabled.
        if (enter && !qobject_cast<QPushButton*>(watched)) {
            if (m_quit->isEnabled()) m_quit->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* QtVexloDialog::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

std::wstring QtVexloDialog::GetItemText(int id) const {
    QWidget* w = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const auto it = m_editTexts.find(id);
        // The real name comes back only while the box still shows what SetItemText put there; once
        // the user edits it, the box's own text is returned. A name shown with U+FFFD thus reaches
        // the core with its original characters.
        if (it != m_editTexts.end() && edit->text() == it->second.first) return it->second.second;
        return edit->text().toStdWString();
    }
    // A StatusLine is a QLabel and is read here; the pane is none of the four types and is matched
    // by address.
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdWString();
    if (auto* button = qobject_cast<QPushButton*>(w)) return button->text().toStdWString();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdWString();
    if (w == m_pane) return m_pane->Text().toStdWString();
    return {};
}

void QtVexloDialog::SetItemText(int id, const std::wstring& text) {
    QWidget* w = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // The shown text is kept beside the real one, so GetItemText can tell whether the box was
        // edited since.
        m_editTexts[id] = {Shown(text), text};
        edit->setText(m_editTexts[id].first);
    }
    // A label tells a screen reader of its new name itself, and only when the text changes.
    if (auto* label = qobject_cast<QLabel*>(w)) label->setText(Q(text));
    if (auto* button = qobject_cast<QPushButton*>(w)) button->setText(Q(text));
}

void QtVexloDialog::EnableItem(int id, bool enable) {
    if (QWidget* w = Control(id)) w->setEnabled(enable);
}

void QtVexloDialog::SetFocusTo(int id) {
    if (QWidget* w = Control(id)) w->setFocus();
}

// Typing into the bit-rate field leaves no entry selected, as the list's own selection would.
int QtVexloDialog::GetCurSel(int id) const {
    auto* list = qobject_cast<QComboBox*>(Control(id));
    if (list == nullptr) return -1;
    const int index = list->currentIndex();
    // After typing, an editable combo's text can differ from the entry at its index: with entry 2
    // reading "192" and "200" typed, the answer is -1.
    if (index < 0 || list->currentText() != list->itemText(index)) return -1;
    return index;
}

void QtVexloDialog::SetCurSel(int id, int index) {
    if (auto* list = qobject_cast<QComboBox*>(Control(id))) list->setCurrentIndex(index);
}

void QtVexloDialog::SetListItems(int id, const std::vector<std::wstring>& items) {
    auto* list = qobject_cast<QComboBox*>(Control(id));
    if (list == nullptr) return;
    list->clear();
    // Queued names are shown as the edit boxes show them, undecodable characters as U+FFFD.
    for (const std::wstring& item : items) list->addItem(Shown(item));
}

void QtVexloDialog::ShowProgress(const Progress& progress) {
    // Steps count in 0..kProgressSteps, the range the bar was given.
    m_progress->setValue(progress.Steps());
    // A screen reader announces the bar as a percentage.
    m_progress->setAccessibleDescription(QString::number(progress.Percent()) + QLatin1Char('%'));
    ShowProgressInTitle(progress);
}

// The id is ignored: the window has one pane.
void QtVexloDialog::SetPaneBackgroundBlack(int) { m_pane->SetBackground(QColor(0, 0, 0)); }

// Only the colour changes: every text in the pane gets it, as the log's lines all do.
void QtVexloDialog::SetSelectionColourWhite(int) { m_pane->SetTextColour(QColor(255, 255, 255)); }

void QtVexloDialog::ReplaceSelection(int, const std::wstring& text) {
    m_pane->ReplaceSelection(Q(text));
}

void QtVexloDialog::SetSelection(int, int start, int end) { m_pane->SetSelection(start, end); }

PaneRange QtVexloDialog::GetSelection(int) const {
    const LogPane::TextModel& model = m_pane->Model();
    // The third value says the caret sits before the anchor, at the selection's start.
    return {model.SelectionStart(), model.SelectionEnd(), model.Caret() < model.Anchor()};
}

void QtVexloDialog::RestoreSelection(int, const PaneRange& range) {
    // Select takes anchor then caret, so passing the end first puts the caret back at the start
    // and keeps the selection's direction.
    if (range.caretAtStart) return m_pane->Select(range.end, range.start);
    m_pane->Select(range.start, range.end);
}

int QtVexloDialog::GetTextLength(int) const { return m_pane->Model().Size(); }

// Replacing the selection with nothing deletes it.
void QtVexloDialog::ClearSelection(int) { m_pane->ReplaceSelection(QString()); }

void QtVexloDialog::SetTimer(unsigned id, unsigned milliseconds) {
    // The timer for an id is made once and reused; start() on a running QTimer restarts it with
    // the new interval.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        // A precise timer keeps millisecond intervals instead of letting Qt coarsen them.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] { m_dlg->OnTimer(id); });
    }
    timer->start(static_cast<int>(TimerIntervalMs(milliseconds)));
}

// The converter's end wakes the window at once; the notifier may be dropped from its own
// signal, as the run it watched ends there, so it goes later.
void QtVexloDialog::WatchConverterExit(int descriptor, void* /*handle*/) {
    if (m_exitWatch) {
        // Disabling first means the old notifier sends nothing more before its deferred deletion.
        m_exitWatch->setEnabled(false);
        m_exitWatch->deleteLater();
        m_exitWatch = nullptr;
    }
    // A negative descriptor only ends the old watch.
    if (descriptor < 0) return;
    m_exitWatch = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_exitWatch, &QSocketNotifier::activated, this, [this] {
        m_dlg->OnConverterExited();
        // Once is enough: whatever is left, the timers finish.
        if (m_exitWatch) m_exitWatch->setEnabled(false);
    });
}

void QtVexloDialog::KillTimer(unsigned id) {
    // The timer is only stopped and kept, so a later SetTimer with the same id restarts it.
    if (auto it = m_timers.find(id); it != m_timers.end()) it->second->stop();
}

void QtVexloDialog::PrepareChooser(QFileDialog& chooser, const ChooserRequest& request) {
    chooser.setWindowTitle(Q(request.title));
    if (request.folder) {
        chooser.setFileMode(QFileDialog::Directory);
        chooser.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        QStringList filters;
        for (const ChooserFilter& filter : request.filters) {
            QStringList patterns;
            // Each pattern is spelled in both cases, so "*.mp4" becomes "*.[mM][pP]4".
            for (const std::wstring& pattern : filter.patterns) patterns << ChooserPattern(pattern);
            filters << Q(filter.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                           QLatin1Char(')');
        }
        chooser.setNameFilters(filters);
        // The patterns spelled for every case are no reading: the filters' names say it all.
        chooser.setOption(QFileDialog::HideNameFilterDetails, true);
        chooser.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving takes any name; opening takes existing files, several only when the request
        // allows it.
        chooser.setFileMode(request.save       ? QFileDialog::AnyFile
                            : request.multiple ? QFileDialog::ExistingFiles
                                               : QFileDialog::ExistingFile);
        // The chooser's own overwrite question is asked only when the request wants it.
        chooser.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    }
    if (!request.initialDirectory.empty()) chooser.setDirectory(Q(request.initialDirectory));
    // Set after the directory, so a plain name is chosen within that directory.
    if (!request.initialName.empty()) chooser.selectFile(Q(request.initialName));
}

std::wstring QtVexloDialog::RunFileChooser(const ChooserRequest& request) {
    QFileDialog chooser(this);
    PrepareChooser(chooser, request);
    // An empty string stands for cancel or no choice; of several selected files only the first
    // comes back.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
    return chooser.selectedFiles().front().toStdWString();
}

std::vector<std::wstring> QtVexloDialog::RunFilesChooser(const ChooserRequest& request) {
    QFileDialog chooser(this);
    PrepareChooser(chooser, request);
    // Cancel gives an empty list; otherwise every selected file, in the chooser's order.
    if (chooser.exec() != QDialog::Accepted) return {};
    std::vector<std::wstring> chosen;
    for (const QString& file : chooser.selectedFiles()) chosen.push_back(file.toStdWString());
    return chosen;
}

}  // namespace vexlo

namespace vexlo {

bool QtVexloDialog::ConfirmReplace(const std::wstring& path) {
    // No is the default, so Enter replaces nothing.
    return QMessageBox::question(this, Q(DialogCaption()), Q(messages::ReplaceQuestion(path)),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

CloseAnswer QtVexloDialog::AskCloseDuringRun() {
    QMessageBox box(QMessageBox::Question, Q(DialogCaption()), Q(messages::kCloseRunning),
                    QMessageBox::NoButton, this);
    box.setInformativeText(Q(messages::kCloseChoice));
    QPushButton* stop = box.addButton(Q(messages::kCloseStop), QMessageBox::AcceptRole);
    QPushButton* finish = box.addButton(Q(messages::kCloseLetFinish), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(stop);
    box.exec();
    if (box.clickedButton() == stop) return CloseAnswer::StopConversion;
    if (box.clickedButton() == finish) return CloseAnswer::LetItFinish;
    // Cancel, Escape or closing the box leaves no stop or finish button clicked, so the window
    // stays open.
    return CloseAnswer::KeepWindowOpen;
}

GoOnAnswer QtVexloDialog::AskGoOnAfterStop(std::size_t remaining) {
    QMessageBox box(QMessageBox::Question, Q(DialogCaption()), Q(messages::GoOnQuestion(remaining)),
                    QMessageBox::NoButton, this);
    QPushButton* goOn = box.addButton(Q(messages::kGoOn), QMessageBox::AcceptRole);
    QPushButton* drop = box.addButton(Q(messages::kDropRest), QMessageBox::RejectRole);
    // Enter and Escape both keep to what STOP asked for: nothing more is converted.
    box.setDefaultButton(drop);
    box.setEscapeButton(drop);
    box.exec();
    // Every answer but GoOn, closing the box included, drops the rest.
    return box.clickedButton() == goOn ? GoOnAnswer::GoOn : GoOnAnswer::DropRest;
}

ExistingAnswer QtVexloDialog::AskReplaceExisting(const std::vector<std::wstring>& destinations) {
    QMessageBox box(QMessageBox::Question, Q(DialogCaption()),
                    Q(messages::ExistingQuestion(destinations)), QMessageBox::NoButton, this);
    QPushButton* replace = box.addButton(Q(messages::kReplaceAll), QMessageBox::DestructiveRole);
    QPushButton* skip = box.addButton(Q(messages::kSkipExisting), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Enter replaces nothing.
    box.setDefaultButton(skip);
    box.exec();
    if (box.clickedButton() == replace) return ExistingAnswer::ReplaceAll;
    if (box.clickedButton() == skip) return ExistingAnswer::SkipExisting;
    // Cancel, Escape or closing the box cancels.
    return ExistingAnswer::Cancel;
}

SubfolderAnswer QtVexloDialog::AskIncludeSubfolders(std::size_t here, std::size_t below) {
    QMessageBox box(QMessageBox::Question, Q(DialogCaption()),
                    Q(messages::SubfoldersQuestion(here, below)), QMessageBox::NoButton, this);
    QPushButton* include = box.addButton(Q(messages::kIncludeSubfolders), QMessageBox::YesRole);
    QPushButton* only = box.addButton(Q(messages::kOnlyThisFolder), QMessageBox::NoRole);
    box.addButton(QMessageBox::Cancel);
    // Enter takes what was dropped and no more; Escape takes nothing.
    box.setDefaultButton(only);
    box.exec();
    if (box.clickedButton() == include) return SubfolderAnswer::Include;
    if (box.clickedButton() == only) return SubfolderAnswer::OnlyThisFolder;
    // Cancel, Escape or closing the box cancels.
    return SubfolderAnswer::Cancel;
}

void QtVexloDialog::reject() {
    // QDialog sends Escape and the window's close button through reject() too, so every way out
    // asks the core first and the window stays unless OnClose returns true.
    if (m_dlg->OnClose()) QDialog::reject();
}

}  // namespace vexlo
