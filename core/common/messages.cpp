#include "core/common/messages.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "core/common/shown_text.h"
#include "core/common/text.h"
#include "core/common/utf8.h"

namespace vexlo {
namespace messages {

namespace {

// " (/media/share: Permission denied)", as in "Cannot create script ! (...)"
std::wstring NameAndReason(const std::wstring& path, const std::wstring& reason) {
    std::wstring text = L" (" + DisplayName(path);
    if (!reason.empty()) text += L": " + EscapeControls(reason);
    return text + L")";
}

}  // namespace

std::wstring SourceMissing(const std::wstring& path, const std::wstring& reason) {
    return kSourceMissing + NameAndReason(path, reason);
}

std::wstring CannotReadSource(const std::wstring& path, const std::wstring& reason) {
    return L"\r\nCannot read the source !" + NameAndReason(path, reason);
}

std::wstring CannotCreateScript(const std::wstring& path, const std::wstring& reason) {
    return kCannotCreateScript + NameAndReason(path, reason);
}

std::wstring CannotWriteDestinationFolder(const std::wstring& folder, const std::wstring& reason) {
    return L"\r\nCannot write the destination into its folder !" + NameAndReason(folder, reason);
}

std::wstring CannotWriteDestination(const std::wstring& path, const std::wstring& reason) {
    return L"\r\nCannot write the destination !" + NameAndReason(path, reason);
}

std::wstring CannotWriteScript(const std::wstring& reason) {
    return L"\r\nCannot write script (" + reason + L") !";
}

namespace {

// "中 (U+4E2D)": the character as it looks, and its number for where it cannot be shown.
std::wstring CharacterAndNumber(char32_t c) {
    wchar_t number[16];
    std::swprintf(number, 16, L"U+%04X", static_cast<unsigned>(c));
    const bool showable = c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) &&
                          !(c >= 0xD800 && c < 0xE000) && c <= 0x10FFFF;
    if (!showable) return number;
    std::wstring shown;
    AppendCodePoint(shown, c);
    // A character that a terminal would act on is shown by its number alone.
    if (EscapeControls(shown) != shown) return number;
    return shown + L" (" + number + L")";
}

}  // namespace

std::wstring CannotPassPath(const std::wstring& path, const std::vector<char32_t>& lacking) {
    std::wstring text =
        L"\r\nThis name cannot be given to the converter unchanged : " + DisplayName(path) + L" !";
    if (lacking.empty()) return text;
    text += L"\r\nThe converter script's code page lacks ";
    for (std::size_t i = 0; i < lacking.size(); ++i) {
        if (i > 0) text += L", ";
        text += CharacterAndNumber(lacking[i]);
    }
    text += lacking.size() == 1 ? L": rename the file or folder without it."
                                : L": rename the file or folder without them.";
    return text;
}

std::wstring NotOurFile(const std::wstring& path) {
    return L"\r\nWill not replace " + DisplayName(path) +
           L" : the file is not Vexlo's own. Move or rename it and convert again !";
}

std::wstring ConverterNotFound(const std::vector<std::wstring>& searched) {
    std::wstring folders;
    for (const std::wstring& folder : searched) {
        folders += (folders.empty() ? L"in " : L", ") + DisplayName(folder);
    }
    return L"\r\nffmpeg not found (looked " + folders + (folders.empty() ? L"" : L" and ") +
           L"on the PATH) !";
}

std::wstring CannotStartConverter(const std::wstring& reason) {
    return L"\r\nCannot start the converter (" + reason + L") !";
}

namespace {

// The system's words for a start that failed, and what to do where it ran into a limit.
std::wstring WithLimit(const std::wstring& reason, SystemLimit limit) {
    switch (limit) {
        case SystemLimit::None:
            break;
        case SystemLimit::Processes:
            return reason +
                   L": as many processes run as this user may start; wait for some to "
                   L"end, or raise the limit (ulimit -u)";
        case SystemLimit::Descriptors:
            return reason +
                   L": as many files are open as this program may open; raise the "
                   L"limit (ulimit -n)";
    }
    return reason;
}

}  // namespace

std::wstring LaunchFailure(const LaunchResult& launched) {
    switch (launched.refusal) {
        case LaunchResult::Refusal::None:
            break;
        case LaunchResult::Refusal::ScriptReplaced:
            return L"the converter script was replaced by another file";
        case LaunchResult::Refusal::ScriptNameUnusable:
            return L"the script's name cannot be given to the system";
        case LaunchResult::Refusal::NoJobObject:
            return L"its job object cannot be made: " + launched.error;
        case LaunchResult::Refusal::NotTiedToProgram:
            return L"it cannot be tied to this program: " + launched.error;
        case LaunchResult::Refusal::FolderSpellsVariable:
            return L"under wine the folder " + DisplayName(launched.folder) +
                   L" cannot be run: its name spells " + launched.spelled +
                   L", which wine's command interpreter expands; rename the folder without " +
                   launched.spelled;
    }
    return WithLimit(launched.error, launched.limit);
}

std::wstring ConversionFailed(const ConverterExit& exit) {
    if (exit.kind == ConverterExit::Kind::Unknown) {
        return L"\r\nError during conversion\r\nffmpeg's exit status could not be learned !";
    }
    if (exit.kind == ConverterExit::Kind::ShellNotStarted) {
        return L"\r\nCannot start the converter: its shell could not be started (" +
               WithLimit(exit.reason, exit.limit) + L") !";
    }
    if (exit.kind == ConverterExit::Kind::ConverterNotStarted) {
        const std::wstring words = ShellWords(exit.reason);
        return L"\r\nCannot start ffmpeg (" + EscapeControls(words.empty() ? exit.reason : words) +
               L") !";
    }
    if (exit.kind == ConverterExit::Kind::ShellSignalled) {
        return L"\r\nError during conversion\r\nThe converter script's shell was stopped by "
               L"signal " +
               std::to_wstring(exit.code) + L"; ffmpeg was stopped with it !";
    }
    if (exit.kind == ConverterExit::Kind::Signalled) {
        return L"\r\nError during conversion\r\nffmpeg was stopped by signal " +
               std::to_wstring(exit.code) + L" !";
    }
    return L"\r\nError during conversion\r\nffmpeg ended with status " +
           std::to_wstring(exit.code) + L" !";
}

std::wstring CannotReadLog(const std::wstring& reason) {
    return L"\r\nError during conversion\r\nCan not read log file (" + reason + L") !";
}

std::wstring CannotCreateLog(const std::wstring& reason) {
    return L"\r\nCannot create the converter log (" + reason + L") !";
}

std::wstring NotUsersAlone(const std::wstring& path) {
    return L"\r\nWill not use " + DisplayName(path) +
           L" : another user owns it or may change it. Remove it or convert into another "
           L"directory !";
}

std::wstring IsRunFile(const std::wstring& path) {
    return L"\r\nThe destination or the source is the converter log or the converter script : " +
           DisplayName(path) + L" !";
}

std::wstring SequencePattern(const std::wstring& path) {
    return L"\r\nffmpeg would read this name as a numbered sequence of images, not as one file : " +
           DisplayName(path) + L" ! Rename it without %d.";
}

std::wstring ConverterSkipped(const std::wstring& path, ConverterSkip why,
                              const std::wstring& via) {
    std::wstring reason = why == ConverterSkip::OwnedByAnotherUser ? L"it belongs to another user"
                                                                   : L"other users may change it";
    if (why == ConverterSkip::OthersMayReplace) {
        reason = L"another user may put another file in its place through " + DisplayName(via);
    }
    return L"Not running " + DisplayName(path) + L" : " + reason +
           L"; looking for ffmpeg in the next place.";
}

std::wstring WorkDirectoryBusy(const std::wstring& directory) {
    return L"\r\nAnother conversion is running in " + DisplayName(directory) +
           L" : wait until it has ended, or convert into another directory !";
}

namespace {

// "/srv/share belongs to another user"
std::wstring RenameRiskText(const RenameRisk& why) {
    if (why.kind == RenameRisk::Kind::AnotherUsersFolder) {
        return DisplayName(why.folder) + L" belongs to another user";
    }
    if (why.kind == RenameRisk::Kind::AnotherUsersLink) {
        return DisplayName(why.folder) + L" is another user's link";
    }
    return L"others may write in " + DisplayName(why.folder) + L" without the sticky bit";
}

}  // namespace

// What to do about a folder that others may rename in.
constexpr const wchar_t* kIntoYourOwnFolder = L") : convert into a folder of your own !";

std::wstring OthersMayRename(const std::wstring& directory, const RenameRisk& why) {
    return L"\r\nThe converter log cannot be kept safe in " + DisplayName(directory) + L" (" +
           RenameRiskText(why) + kIntoYourOwnFolder;
}

std::wstring DestinationOthersMayRename(const std::wstring& destination, const RenameRisk& why) {
    // A link of theirs on the way is the file the user is told not to use.
    if (why.kind == RenameRisk::Kind::AnotherUsersLink) return NotUsersAlone(why.folder);
    return L"\r\nThe destination " + DisplayName(destination) + L" cannot be kept safe (" +
           RenameRiskText(why) + kIntoYourOwnFolder;
}

std::wstring LockFailure(const LockResult& lock) {
    switch (lock.refusal) {
        case LockResult::Refusal::None:
            break;
        case LockResult::Refusal::PlantedInPlace:
            return kPlantedInPlace;
        case LockResult::Refusal::NamesAStream:
            return kNamesAStream;
        case LockResult::Refusal::NamesADevice:
            return kNamesADevice;
    }
    return lock.error;
}

std::wstring MoveFailure(const MoveOutcome& moved) {
    switch (moved.result) {
        case MoveOutcome::Result::Moved:
            return {};
        case MoveOutcome::Result::AnotherFileInPlace:
            return kAnotherFileInPlace;
        case MoveOutcome::Result::Unsupported:
            return L"not supported";
        case MoveOutcome::Result::Failed:
            break;
    }
    return moved.reason;
}

std::wstring DestinationBusy(const std::wstring& destination) {
    return L"\r\nAnother conversion is writing " + DisplayName(destination) +
           L" : wait until it has ended, or choose another destination !";
}

std::wstring CannotLock(const std::wstring& directory, const std::wstring& reason) {
    return L"\r\nCannot take " + DisplayName(directory) + L" for this conversion (" + reason +
           L") !";
}

std::wstring ShortOfDuration(const std::wstring& reached, const std::wstring& duration) {
    return L" (but only " + reached + L" of " + duration +
           L" were converted: the source may be damaged or cut short !)";
}

std::wstring OutputRemoved(const std::wstring& path) {
    return L"\r\nThe unfinished output " + DisplayName(path) + L" was removed.";
}

std::wstring CannotCreateOutput(const std::wstring& path, const std::wstring& reason) {
    return L"\r\nCannot create " + DisplayName(path) + L" (" + reason + L") !";
}

std::wstring CannotPlaceOutput(const std::wstring& path, const std::wstring& reason) {
    return L"\r\nError during conversion\r\nThe output could not become " + DisplayName(path) +
           L" (" + reason + L") !";
}

std::wstring ConversionKept(const std::wstring& path) {
    return L"\r\nThe converted file is kept as " + DisplayName(path) + L".";
}

std::wstring OtherNamesKeptEarlier(const std::wstring& path, std::uint64_t otherNames) {
    const std::wstring names = otherNames == 1 ? L"Its other name (a hard link) still leads"
                                               : L"Its " + std::to_wstring(otherNames) +
                                                     L" other names (hard links) still lead";
    return L"\r\n" + DisplayName(path) + L" is a new file. " + names + L" to the earlier content.";
}

std::wstring CannotSetAside(const std::wstring& path, const std::wstring& reason) {
    return L"\r\nCannot set " + DisplayName(path) + L" aside until its replacement is converted (" +
           reason + L") : it is left as it was, and nothing was started !";
}

std::wstring SetAsideInTheWay(const std::wstring& path, const std::wstring& aside) {
    return L"\r\nAn earlier file set aside from " + DisplayName(path) +
           L" by a run that did not end is still kept as " + DisplayName(aside) +
           L" : move it elsewhere or remove it, then convert again !";
}

std::wstring SetAsideNameNotYours(const std::wstring& path, const std::wstring& aside) {
    return L"\r\nCannot set " + DisplayName(path) +
           L" aside until its replacement is converted : " + DisplayName(aside) +
           L", the name it would take, is held by a file that is not yours. Both are left as "
           L"they are and nothing was started : convert into a directory of your own !";
}

std::wstring EarlierNotPutBack(const std::wstring& path, const std::wstring& aside,
                               const std::wstring& reason) {
    return L"\r\nThe earlier " + DisplayName(path) + L" could not be put back (" + reason +
           L") : it is kept as " + DisplayName(aside) + L" !";
}

std::wstring EarlierKept(const std::wstring& aside) {
    return L"\r\nThe file it replaced could not be removed : it is kept as " + DisplayName(aside) +
           L".";
}

std::wstring ReplaceQuestion(const std::wstring& path) {
    return DisplayName(path) + L" already exists.\nDo you want to replace it?";
}

std::wstring CannotMakePrivateDirectory(const PrivateDirectoryResult& failed) {
    const std::wstring reason =
        failed.othersMayRename
            ? RenameRiskText(failed.othersMayRename) + L" (set TMPDIR to a folder of your own)"
            : failed.error;
    return L"\r\nCannot make a private directory for the converter's files: " + reason + L" !";
}

std::wstring Skipped(const std::wstring& source, const std::wstring& destination) {
    return L"Skipped: " + source + L" (" + destination + L" exists)";
}

std::wstring TimeLeft(const std::wstring& clock) { return clock + L" left"; }

std::wstring Usage(const std::wstring& program, bool opensWindow, bool convert) {
    const std::wstring converting =
        program + L" convert [OPTIONS] SOURCE... [DESTINATION | FOLDER]\n";
    if (convert) return L"Usage: " + converting;
    std::wstring usage = L"Usage: " + converting;
    usage += L"       " + program + L" watch [OPTIONS] --out-dir DIR FOLDER\n";
    if (opensWindow) usage += L"       " + program + L" [FILE...]\n";
    return usage + L"       " + program + L" --help | --version\n";
}

namespace {

// "2500 or 4000", "1, 2 or 3".
std::wstring Alternatives(const std::vector<int>& offered) {
    std::wstring listed;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (i > 0) listed += i + 1 == offered.size() ? L" or " : L", ";
        listed += std::to_wstring(offered[i]);
    }
    return listed;
}

// "1 file", "3 files".
std::wstring Files(std::size_t count) {
    return std::to_wstring(count) + (count == 1 ? L" file" : L" files");
}

}  // namespace

std::wstring WatchUsage(const std::wstring& program) {
    return L"Usage: " + program + L" watch [OPTIONS] --out-dir DIR FOLDER\n";
}

std::wstring SettleHelp(int standard) {
    return L"Take a file once its size and time of change stood still this many seconds "
           L"(default " +
           std::to_wstring(standard) + L"); one renamed into FOLDER is taken at once";
}

std::wstring BadSettle(const std::wstring& given) {
    return L"watch: --settle takes a whole number of seconds from 0 to 3600, not \"" + given +
           L"\".";
}

std::wstring CannotWatch(const std::wstring& folder, const std::wstring& reason) {
    return L"watch: " + folder + L" cannot be watched (" + reason + L").";
}

std::wstring DoneDirNotThere(const std::wstring& folder, const std::wstring& reason) {
    return L"watch: --done-dir " + folder + L" is no folder to move sources into (" + reason +
           L").";
}

std::wstring DoneDirOtherFileSystem(const std::wstring& doneDir, const std::wstring& folder) {
    return L"watch: --done-dir " + doneDir + L" is not on the file system of " + folder +
           L": a converted source could not be moved there in one step.";
}

std::wstring DoneDirInside(const std::wstring& doneDir, const std::wstring& folder) {
    return L"watch: --done-dir " + doneDir + L" is " + folder +
           L" or a folder inside it: give a folder outside the one watched.";
}

std::wstring Watching(const std::wstring& folder, const std::wstring& out) {
    return L"Watching " + folder + L": each video that arrives is converted into " + out +
           L". Ctrl-C stops.";
}

std::wstring PassedOver(const std::wstring& name, const std::wstring& why) {
    return L"Passed over: " + name + L" (" + why + L")";
}

std::wstring WatchedFolderGone(const std::wstring& folder) {
    return folder + L" is gone; waiting for it to come back.";
}

std::wstring WatchedFolderBack(const std::wstring& folder) {
    return folder + L" is back; watching it again.";
}

std::wstring CannotReadWatchedFolder(const std::wstring& folder, const std::wstring& reason) {
    return L"Cannot read " + folder + L" (" + reason + L"); trying again.";
}

std::wstring MovedToDoneDir(const std::wstring& source, const std::wstring& moved) {
    return L"Moved " + source + L" to " + moved;
}

std::wstring DoneNameTaken(const std::wstring& source, const std::wstring& taken) {
    return source + L" stays where it is: " + taken + L" is another file, which is kept.";
}

std::wstring CannotMoveToDoneDir(const std::wstring& source, const std::wstring& reason) {
    return source + L" stays where it is: it cannot be moved (" + reason + L").";
}

std::wstring DestinationInHand(const std::wstring& source, const std::wstring& other,
                               const std::wstring& destination) {
    return source + L" is not converted: " + other + L" becomes " + destination +
           L" already. It is tried again when it changes.";
}

std::wstring WatchEnded(std::size_t converted, std::size_t total) {
    if (total == 0) return L"Watch ended: no file arrived to convert.";
    return L"Watch ended: " + std::to_wstring(converted) + L" of " + Files(total) +
           L" converted since the start.";
}

std::wstring RateHelp(const std::vector<int>& offered, int standard) {
    return L"Bit rate in kbit/s: " + Alternatives(offered) + L" (default " +
           std::to_wstring(standard) + L")";
}

std::wstring JobsHelp(std::size_t most, std::size_t standard) {
    return L"Convert up to N files at once, 1 to " + std::to_wstring(most) + L" (default " +
           std::to_wstring(standard) + L")";
}

std::wstring OperandsHelp(const std::wstring& program) {
    const std::wstring& n = program;
    return L"SOURCE, DESTINATION and FOLDER:\n"
           L"  " +
           n +
           L" convert a.mp4 b.avi\n"
           L"      each SOURCE into NAME.ts beside it: a.ts and b.ts\n"
           L"  " +
           n + L" convert a.mp4 clip.ts      (or: " + n +
           L" convert a.mp4 -o clip.ts)\n"
           L"      one SOURCE into the DESTINATION clip.ts\n"
           L"  " +
           n +
           L" convert a.mp4 b.avi out/   (or: --out-dir out, or -o out/)\n"
           L"      each SOURCE into the FOLDER out, made if it is missing\n"
           L"  The last name is a FOLDER when it ends in / (or \\ on Windows) or is a folder\n"
           L"  there; one named only by being there takes new files and replaces none. Of\n"
           L"  two names the second is the DESTINATION when it names no file there, or is a\n"
           L"  .ts with nothing in it; a .ts that holds a file is replaced only when -o\n"
           L"  names it. Any other name is a SOURCE.\n";
}

std::wstring HelpFooter(const std::wstring& program, bool opensWindow) {
    const std::wstring& n = program;
    std::wstring footer =
        L"Examples:\n"
        L"  " +
        n +
        L" convert clip.mp4\n"
        L"      convert one file into clip.ts beside it, at 2500 kbit/s\n"
        L"  " +
        n +
        L" convert clip.mp4 clip.ts\n"
        L"      the same, naming the destination\n"
        L"  " +
        n +
        L" convert --rate 4000 --out-dir out *.mp4\n"
        L"      convert every .mp4 into the directory out, two at a time\n"
        L"  " +
        n +
        L" convert --skip-existing --out-dir out *.mp4\n"
        L"      go on with a batch: only the files whose .ts is not in out yet\n"
        L"  " +
        n +
        L" convert -n -q *.mp4 out/\n"
        L"      the same, saying nothing but errors\n"
        L"  " +
        n +
        L" watch --out-dir out incoming\n"
        L"      convert each video that arrives in incoming, until Ctrl-C\n";
    if (opensWindow) {
        footer += L"  " + n +
                  L" FILE\n"
                  L"      open the window with FILE as the source and FILE's name with .ts beside\n"
                  L"      it as the destination (what a file manager's \"Open with\" runs)\n";
    }
    footer += L"\n" + OperandsHelp(program) +
              L"\nExit status:\n"
              L"  0    every file converted\n"
              L"  1    a file failed or was refused, or the output could not be written\n"
              L"  2    usage error\n"
              L"  130  interrupted (Ctrl-C, SIGTERM, SIGHUP): the converters stopped, their "
              L"files removed\n";
    return footer;
}

std::wstring UnknownCommand(const std::wstring& program, const std::wstring& typed,
                            bool nearConvert) {
    return program + L": unknown command \"" + EscapeControls(typed) +
           (nearConvert ? L"\"; did you mean \"convert\"?" : L"\"; the command is \"convert\".");
}

std::wstring UnknownOption(const std::wstring& where, const std::wstring& typed,
                           const std::wstring& near) {
    return where + L": unknown option \"" + EscapeControls(typed) +
           (near.empty() ? L"\"." : L"\"; did you mean \"" + near + L"\"?");
}

std::wstring SecondNameThere(const std::wstring& source, const std::wstring& name) {
    return L"convert: " + DisplayName(name) + L" is there already: to replace it with " +
           DisplayName(source) + L" converted, name it with -o (-o " + DisplayName(name) +
           L"). Nothing converted.";
}

std::wstring FolderNotNamedHolds(const std::wstring& folder, wchar_t separator,
                                 const std::vector<std::wstring>& existing) {
    const std::size_t more = existing.size() - 1;
    const std::wstring which = DisplayName(existing.front()) +
                               (more == 0   ? L" is"
                                : more == 1 ? L" and 1 more are"
                                            : L" and " + std::to_wstring(more) + L" more are");
    const std::wstring them = more == 0 ? L"it" : L"them";
    return L"convert: " + which + L" there already in " + DisplayName(folder) +
           L", which is named only by being there: to replace " + them + L", give " +
           DisplayName(folder + separator) + L" or --out-dir " + DisplayName(folder) +
           L"; to convert only the rest, -n. Nothing converted.";
}

std::wstring BesideHolds(const std::vector<std::wstring>& existing) {
    const std::size_t more = existing.size() - 1;
    if (more == 0) {
        return L"convert: " + DisplayName(existing.front()) +
               L" is there already: to replace it, name it with -o (-o " +
               DisplayName(existing.front()) + L"); to keep it, -n. Nothing converted.";
    }
    return L"convert: " + DisplayName(existing.front()) +
           (more == 1 ? L" and 1 more are" : L" and " + std::to_wstring(more) + L" more are") +
           L" there already: to replace them, name each with -o, or their folder with "
           L"--out-dir; to convert only the rest, -n. Nothing converted.";
}

std::wstring QuietWith(const std::wstring& option) {
    return L"convert: --quiet and " + option + L" do not go together: --quiet shows errors only.";
}

std::wstring EmptyOperand(bool destination) {
    return destination ? L"convert: DESTINATION needs a file name; it was given an empty name."
                       : L"convert: SOURCE needs a file; it was given an empty name.";
}

std::wstring BadRate(const std::wstring& given, const std::vector<int>& offered) {
    return L"convert: --rate takes a bit rate in kbit/s, " + Alternatives(offered) +
           L"; it was given \"" + EscapeControls(given) + L"\".";
}

std::wstring FewerConverters(std::size_t started, std::size_t asked, const std::wstring& reason,
                             SystemLimit limit) {
    return L"convert: " + std::to_wstring(started) + L" of the " + std::to_wstring(asked) +
           L" converters asked for run at once: the system starts no more threads (" +
           WithLimit(EscapeControls(reason), limit) + L").";
}

std::wstring MadeOutDir(const std::wstring& folder) {
    return L"convert: made the directory " + DisplayName(folder) + L".";
}

std::wstring OutDirIsAFile(const std::wstring& folder) {
    return L"convert: --out-dir " + DisplayName(folder) +
           L" is a file, not a directory; nothing converted.";
}

std::wstring CannotMakeOutDir(const std::wstring& folder, const std::wstring& reason) {
    return L"convert: cannot make the directory " + DisplayName(folder) + L" (" +
           EscapeControls(reason) + L"); nothing converted.";
}

std::wstring OutDirNotSafe(const std::wstring& folder, const RenameRisk& why) {
    return L"convert: will not make the directory " + DisplayName(folder) + L" (" +
           RenameRiskText(why) + L"): make it in a folder of your own; nothing converted.";
}

std::wstring WriteError(const std::wstring& program, const std::wstring& error) {
    return program + L": write error: " + error;
}

std::wstring Interrupted(std::size_t converters) {
    return converters > 1 ? L"Interrupted: every converter was stopped and its files removed."
                          : L"Interrupted: the converter was stopped and its files removed.";
}

std::wstring FilesConverted(std::size_t converted, std::size_t total, std::size_t skipped) {
    if (total == 0) return Files(skipped) + L" skipped; nothing to convert.";
    std::wstring counted;
    if (total == 1) {
        counted = converted == 1 ? L"1 file converted" : L"1 file not converted";
    } else {
        counted = std::to_wstring(converted) + L" of " + Files(total) + L" converted";
    }
    if (skipped > 0) counted += L", " + std::to_wstring(skipped) + L" skipped";
    return counted + L".";
}

std::wstring NotConverted(const std::wstring& name, const std::wstring& reason) {
    return L"Not converted: " + name + L" (" + reason + L")";
}

std::wstring NotStarted(const std::wstring& name) { return L"Not started: " + name; }

std::wstring SameDestination(const std::wstring& first, const std::wstring& second,
                             const std::wstring& destination) {
    return first + L" and " + second + L" would both become " + destination +
           L"; nothing converted.";
}

std::wstring DestinationIsSource(const std::wstring& source, const std::wstring& destination,
                                 const std::wstring& otherSource) {
    return source + L" would become " + destination + L", which is the source " + otherSource +
           L"; nothing converted.";
}

std::wstring QueuedFiles(std::size_t count) { return std::to_wstring(count) + L" files queued:"; }

std::wstring SizeText(std::uintmax_t bytes) {
    if (bytes < 1000) return std::to_wstring(bytes) + (bytes == 1 ? L" byte" : L" bytes");
    // Decimal units, as file managers show them, with one decimal; what would round up to
    // "1000.0" goes one unit up. Figures are put together here, never by the C locale.
    static constexpr std::array<const wchar_t*, 5> kUnits = {L" kB", L" MB", L" GB", L" TB",
                                                             L" PB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t index = 0;
    while (value >= 999.95 && index + 1 < kUnits.size()) {
        value /= 1000;
        ++index;
    }
    const auto tenths = static_cast<std::uintmax_t>(std::llround(value * 10));
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + kUnits[index];
}

std::wstring FolderNotShown(const std::wstring& folder) {
    return L"The folder " + DisplayName(folder) +
           L" could not be shown: no file manager answered. Open it from your file manager.";
}

std::wstring SavedAs(const std::wstring& path, std::uintmax_t bytes) {
    return L"Saved as " + DisplayName(path) + L" (" + SizeText(bytes) + L")";
}

std::wstring QueueFileConverted(const std::wstring& name) { return L"Converted: " + name; }

std::wstring QueueFileFailed(const std::wstring& name, const std::wstring& reason) {
    return L"Failed: " + name + L" (" + reason + L")";
}

std::wstring QueueFileRefused(const std::wstring& name, const std::wstring& reason) {
    return L"Refused: " + name + L" (" + reason + L")";
}

std::wstring QueueFileStopped(const std::wstring& name) { return L"Stopped: " + name; }

std::wstring QueuePosition(std::size_t number, std::size_t count, const std::wstring& name) {
    return L"File " + std::to_wstring(number) + L" of " + std::to_wstring(count) + L": " + name;
}

std::wstring SourceGone(const std::wstring& path) {
    return L"\r\nThe source is no longer there : " + DisplayName(path) + L" !";
}

std::wstring GoOnQuestion(std::size_t remaining) {
    return L"The conversion was stopped. " +
           (remaining == 1
                ? std::wstring(L"Go on with the 1 file left, or drop it?")
                : L"Go on with the " + std::to_wstring(remaining) + L" files left, or drop them?");
}

std::wstring ExistingQuestion(const std::vector<std::wstring>& destinations) {
    constexpr std::size_t kNamed = 5;
    std::wstring text = destinations.size() == 1 ? std::wstring(L"1 destination already exists:")
                                                 : std::to_wstring(destinations.size()) +
                                                       L" destinations already exist:";
    for (std::size_t i = 0; i < destinations.size() && i < kNamed; ++i) {
        text += L"\n" + DisplayName(destinations[i]);
    }
    if (destinations.size() > kNamed) {
        text += L"\n... and " + std::to_wstring(destinations.size() - kNamed) + L" more";
    }
    return text + L"\nReplace them all, skip the files whose destination exists, or cancel?";
}

std::wstring NoVideosInFolder(const std::wstring& folder) {
    return L"\r\nNo video files in " + DisplayName(folder) + L" : nothing queued !";
}

std::wstring FolderNotRead(const std::wstring& folder, const std::wstring& reason) {
    return L"Folder not read: " + DisplayName(folder) + L" (" + reason + L")";
}

std::wstring FolderLinkNotFollowed(const std::wstring& link) {
    return L"Link to a folder not followed: " + DisplayName(link);
}

std::wstring FolderLimitReached(std::size_t taken) {
    return L"There is more in the folder than is looked through at once: only the first " +
           std::to_wstring(taken) + (taken == 1 ? L" video is" : L" videos are") +
           L" queued. Drop or choose its sub-folders one by one for the rest.";
}

std::wstring SubfoldersQuestion(std::size_t here, std::size_t below) {
    const auto videos = [](std::size_t n) {
        return std::to_wstring(n) + (n == 1 ? L" video file" : L" video files");
    };
    const std::wstring own = here == 0 ? std::wstring(L"The folder holds no video files itself")
                                       : L"The folder holds " + videos(here);
    return own + L", its sub-folders " + videos(below) + L". Queue those in the sub-folders too?";
}

std::wstring QueueSourceText(const std::vector<std::wstring>& names) {
    std::wstring text = std::to_wstring(names.size()) + L" files: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += L", ";
        text += names[i];
    }
    return text;
}

std::wstring WindowLibraryMissing(const std::wstring& path, const std::wstring& reason) {
    return L"vexlo: the window's library is missing: " + DisplayName(path) + L" (" + reason +
           L").\n";
}

std::wstring WindowLibraryOthersMayChange(const std::wstring& path) {
    return L"vexlo: the window's library is not loaded, other users may change it: " +
           DisplayName(path) + L"\n";
}

std::wstring WindowLibraryNotLoadable(const std::wstring& loaderSays) {
    return L"vexlo: the window's library cannot be loaded: " + EscapeControls(loaderSays) + L"\n";
}

}  // namespace messages
}  // namespace vexlo
