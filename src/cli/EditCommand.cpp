// qvn edit FILE [--with PROGRAM]: a texture opened in the user's picture
// editor, every save wrapped back into its container until Enter or Ctrl-C.
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Qvn.h"
#include "generate/TextureConversion.h"
#include "generate/TextureEditing.h"
#include "imaging/PictureLimits.h"
#include "platform/FileSystem.h"
#include "platform/StartProgram.h"
#include "platform/TemporaryFolder.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Sets the pace of the edit loop: it is the longest wait for Enter in each pass and the pause
// before the last look when ending, about five looks a second while idle.
constexpr auto kLookEvery = std::chrono::milliseconds(200);

// Whether a line (Enter) or the end of standard input came within `wait`.
bool EnterPressed(std::chrono::milliseconds wait) {
#ifdef _WIN32
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // A console handle is waited on and its input records drained; any other handle, such as a
    // pipe, is read as a stream of bytes.
    if (GetFileType(input) == FILE_TYPE_CHAR) {
        if (WaitForSingleObject(input, static_cast<DWORD>(wait.count())) != WAIT_OBJECT_0) return false;
        INPUT_RECORD record{};
        DWORD read = 0;
        // Reading each pending record also removes it. Key releases, other keys and non-key events
        // are dropped this way, so they cannot wake the next wait again.
        while (PeekConsoleInputW(input, &record, 1, &read) && read == 1) {
            ReadConsoleInputW(input, &record, 1, &read);
            if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
                record.Event.KeyEvent.wVirtualKeyCode == VK_RETURN)
                return true;
        }
        // The console signalled, but no Enter key-down was among its records.
        return false;
    }
    DWORD available = 0;
    // A failed peek counts as the end of input and ends the session just as Enter would.
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return true;  // closed
    if (available == 0) {
        // Sleeping the whole wait when nothing is pending keeps the caller's pace instead of
        // spinning.
        Sleep(static_cast<DWORD>(wait.count()));
        return false;
    }
    char byte = 0;
    DWORD read = 0;
    // Reads one byte per call: for typed "ab" then Enter, the third call returns true. A failed
    // read or zero bytes also ends the session.
    return !ReadFile(input, &byte, 1, &read, nullptr) || read == 0 || byte == '\n';
#else
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // A timeout (0) and a poll error (negative) both read as no Enter.
    if (::poll(&input, 1, static_cast<int>(wait.count())) <= 0) return false;
    char byte = 0;
    // read returns 0 at end of input, such as Ctrl-D on a terminal or a closed pipe, which ends
    // the session. Any other byte is consumed, one per call.
    return ::read(STDIN_FILENO, &byte, 1) <= 0 || byte == '\n';
#endif
}

}  // namespace

int EditCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const Options parsed = ParseOptions(args, kWithOption);
    if (parsed.positional.size() != 1) throw UsageError("edit takes one container file");
    const fs::path container = PathFromUtf8(parsed.positional[0]);
    // Checked before any temporary folder is made or any editor is started, so a wrong name costs
    // nothing.
    if (!ContainerKindOfExtension(PathText(container.extension())))
        throw UsageError("edit takes a container: .ozj, .ozt, .ozb or .ozp, not " + parsed.positional[0]);
    try {
        // Declared before the session, so it is destroyed after it: the folder holding the working
        // copy outlives the session that uses it.
        const TemporaryFolder working("qvn-edit-");
        TextureEditSession session(container, working.path());
        // The editor is started only after the session exists, so the file it opens is already
        // there.
        StartProgramOn(session.WorkingCopy(), parsed.with);
        out << "Editing " << PathText(container) << " as " << PathText(session.WorkingCopy()) << "\n"
            << "Every save goes back into the container; Enter ends.\n"
            << std::flush;
        // Holds the outcome of the last save taken. Wrapped or Unchanged set it back to OK,
        // Refused sets it to failed, and Undecodable leaves it as it was. For example, a refused
        // save followed by a wrapped one ends with kExitOk.
        int status = kExitOk;
        for (;;) {
            const bool ending = EnterPressed(kLookEvery);
            // One more look when ending, so that a save just made is taken.
            for (int look = 0; look < (ending ? 2 : 1); ++look) {
                // The second look first waits one more interval, giving a save made just before
                // Enter time to reach the file.
                if (ending && look == 1) std::this_thread::sleep_for(kLookEvery);
                const std::optional<EditSave> save = session.Look();
                if (!save) continue;
                switch (save->outcome) {
                case EditSave::Outcome::Wrapped:
                    status = kExitOk;
                    out << "saved: " << PathText(container) << " rewritten"
                        << (save->detail.empty() ? "" : "  (" + save->detail + ")") << "\n";
                    break;
                case EditSave::Outcome::Unchanged:
                    status = kExitOk;
                    out << "saved: the container already holds this picture\n";
                    break;
                case EditSave::Outcome::Refused:
                    err << "qvn: not taken, " << PathText(container) << " is as it was: " << save->detail << "\n";
                    status = kExitFailed;
                    break;
                case EditSave::Outcome::Undecodable:
                    err << "qvn: not taken yet: " << PathText(session.WorkingCopy()) << " does not decode ("
                        << save->detail << "); save it again\n";
                    break;
                }
                // Flushed after every look so that each save's line shows while the editor is
                // still open.
                out << std::flush;
            }
            if (ending) break;
        }
        // Finished before its backup is read and before the temporary folder is destroyed at the
        // end of the try block.
        session.Finish();
        if (const std::optional<Backup>& backup = session.SessionBackup())
            err << "backed up the container as it was into " << PathText(backup->folder) << " (qvn restore "
                << PathText(container.parent_path().empty() ? fs::path(".") : container.parent_path())
                << " puts it back)\n";
        // 1 when the last save was refused: the container does not hold it.
        return status;
    } catch (const FileError& failure) {
        // Every caught error ends the command as failed. Conversion and decoding errors are
        // reworded through FileError so that the message names the container.
        err << "qvn: " << failure.what() << "\n";
    } catch (const ConversionRefused& refused) {
        err << "qvn: " << FileError(container, refused.what()).what() << "\n";
    } catch (const PictureError& undecodable) {
        err << "qvn: " << FileError(container, undecodable.what()).what() << "\n";
    }
    // Reached only after one of the caught errors; a UsageError thrown before the try passes on to
    // the caller.
    return kExitFailed;
}

}  // namespace quorvane
