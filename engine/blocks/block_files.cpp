// Block files and printing. The block is written with one DOS write straight
// from the text, its end-of-file byte placed in the text for that write; a
// file is read with one DOS read straight into a gap opened at the cursor,
// and the part of the gap it did not fill is closed again. Names are
// qualified into `blockFilePath`; the typed name stays in `blockFileName`
// and is offered again by the next prompt.
#include "engine/blocks/block_files.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/ascii.h"
#include "engine/blocks/block_edit.h"
#include "engine/dispatch.h"
#include "engine/file_names.h"
#include "engine/screen.h"
#include "engine/status_line.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_buffer.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {

// Free bytes a read leaves, so that it gives no low-space warning.
constexpr int32_t kReadReserve = 500;

std::string_view NameOf(const char* name) { return std::string_view(name, std::strlen(name)); }

DosResult Outcome(uint16_t error, uint16_t value) {
  if (error != platform::dos_error::kNone) return {true, error};
  return {false, value};
}

DosResult HandleOutcome(const platform::DosHandle& h) { return Outcome(h.error, h.handle); }

const char* BlockFilePath(Engine& e) { return reinterpret_cast<const char*>(e.wa.blockFilePath); }

// A message with a path in it, waiting for ESC.
void PathMessage(Engine& e, const char* before, std::string_view path, const char* after) {
  ShowMessageAndWait(e, {before, FileNamePart(path), after});
}

// The ending of an insertion that does not fit the TextBuffer.
[[noreturn]] void OutOfSpace(Engine& e) {
  ShowMessageAndWait(e, {"ERROR: Out of space"});
  throw AbandonCommand{};
}

// What the prompt for a block file's name gave.
enum class BlockName {
  None,     // an empty answer, or one cut short by a blank or a character that ends a name
  Path,     // `blockFilePath` holds the qualified name
  TooLong,  // the qualified name, given back, does not fit `blockFilePath`
};

// Asks for a block file's name after `question`, offering the last one, and
// qualifies it. A name the user cut short ends the command, as typed; a
// qualified name too long for `blockFilePath` comes from the current
// directory, which the prompt does not show, so the commands tell of it as
// of a file they cannot reach rather than end as if they had worked.
BlockName AskBlockFileName(Engine& e, const char* question, std::string& tooLong) {
  WorkArea& wa = e.wa;
  FinishAndOpenMessageRow(e);
  PromptText(e, question);
  try {
    ReadAnswer(e, &wa.blockFileName.capacity);
  } catch (const AbandonCommand&) {
    // ^U: an answer that ran onto the text row may have left it there, and
    // the short message that follows does not tell; the window is drawn
    // again (rows that did not change send nothing to the terminal).
    RedrawWindow(e);
    throw;
  }
  RedrawIfRowOverflowed(e);
  if (wa.blockFileName.length == 0) return BlockName::None;
  const char* typed = reinterpret_cast<const char*>(wa.blockFileName.chars);
  std::string qualified;
  if (QualifyName(e, typed, qualified) == Qualified::Cut) return BlockName::None;
  char* path = reinterpret_cast<char*>(wa.blockFilePath);
  if (QualifyFileName(e, typed, path, sizeof wa.blockFilePath) == Qualified::TooLong) {
    tooLong = qualified;
    return BlockName::TooLong;
  }
  return BlockName::Path;
}

// Takes the key that stopped the printing; an extended key goes whole, so
// that its scan code does not arrive as a typed character.
void DiscardKey(Engine& e) {
  if (ReadKeyByte(e) == 0x00) ReadKeyByte(e);
}

}  // namespace

DosResult FileOpenRead(Engine& e, const char* name) {
  return HandleOutcome(e.machine.dos.Open(NameOf(name), platform::dos_access::kRead));
}

DosResult FileCreate(Engine& e, const char* name) {
  return HandleOutcome(e.machine.dos.CreateReplacement(NameOf(name)));
}

DosResult FileRead(Engine& e, uint16_t handle, WorkOffset buffer, uint16_t count) {
  uint16_t transferred = 0;
  const uint16_t error = e.machine.dos.Read(handle, e.Span(buffer, count), count, transferred);
  return Outcome(error, transferred);
}

DosResult FileWriteClose(Engine& e, uint16_t handle, WorkOffset buffer, uint16_t count) {
  platform::Dos& dos = e.machine.dos;
  uint16_t transferred = 0;
  const uint16_t writeError = dos.Write(handle, e.Span(buffer, count), count, transferred);
  const bool keep = writeError == platform::dos_error::kNone && transferred + 1u >= count;
  const uint16_t closeError = keep ? dos.Close(handle) : dos.Discard(handle);
  if (writeError != platform::dos_error::kNone) return {true, writeError};
  return Outcome(closeError, transferred);
}

DosResult FileClose(Engine& e, uint16_t handle) { return Outcome(e.machine.dos.Close(handle), 0); }

DosResult FileDelete(Engine& e, const char* name) { return Outcome(e.machine.dos.Delete(NameOf(name)), 0); }

void PrintChar(Engine& e, uint8_t byte) {
  uint16_t transferred = 0;
  e.machine.dos.Write(platform::kPrinterHandle, &byte, 1, transferred);
}

DosResult PrintEnd(Engine& e) { return Outcome(e.machine.dos.Commit(platform::kPrinterHandle), 0); }

void WriteBlock(Engine& e) {
  WorkArea& wa = e.wa;
  ControlBlockCopy& c = wa.control;
  if ((c.modeFlags & MF_BLOCK) == 0) return;
  StoreLineTrimmed(e);
  FetchLine(e);
  if (c.blockBegin >= c.blockEnd) return;
  // Blanks up to a cursor beyond the line's content belong to the text
  // while the block is written.
  StoreToCursor(e);
  FetchLine(e);

  const char* path = BlockFilePath(e);
  for (;;) {
    std::string tooLong;
    const BlockName name = AskBlockFileName(e, "Write block to file", tooLong);
    if (name == BlockName::None) return;
    if (name == BlockName::TooLong) {
      PathMessage(e, "Unable to create ", tooLong, "");
      continue;
    }

    const DosResult old = FileOpenRead(e, path);
    const bool existed = !old.failed;
    if (existed) {
      FileClose(e, old.value);
      OpenMessageRow(e);
      PromptText(e, "Overwrite old ");
      WriteUpper(e, path);
      const bool yes = ConfirmYesNo(e);
      RedrawIfRowOverflowed(e);
      if (!yes) continue;
    }

    const DosResult file = FileCreate(e, path);
    if (file.failed) {
      PathMessage(e, "Unable to create ", path, "");
      continue;
    }
    OpenMessageRow(e);

    const uint16_t handle = file.value;
    const uint8_t saved = e.At(c.blockEnd);
    e.At(c.blockEnd) = ascii::kCtrlZ;
    const uint16_t count = static_cast<uint16_t>((c.blockEnd - c.blockBegin) + (handle > 4 ? 1 : 0));
    // After a failure a replacement has been thrown away and the old file
    // is as it was; a file written in place has its old content back unless
    // putting it back failed too, which leaves the file damaged: the
    // message then says so.
    const DosResult written = FileWriteClose(e, handle, c.blockBegin, count);
    e.At(c.blockEnd) = saved;

    const bool complete = !written.failed && (written.value == count || written.value + 1u == count);
    if (written.failed && written.value == platform::dos_error::kContentLost) {
      PathMessage(e, "Disk full; ", path, " is damaged");
    } else if (!complete) {
      ShowMessageAndWait(e, {"Disk full"});
    }
    return;
  }
}

void ReadBlock(Engine& e) {
  WorkArea& wa = e.wa;
  ControlBlockCopy& c = wa.control;
  const char* path = BlockFilePath(e);
  uint16_t handle = 0;
  for (;;) {
    std::string tooLong;
    const BlockName name = AskBlockFileName(e, "Read block from file", tooLong);
    if (name == BlockName::None) return;
    if (name == BlockName::TooLong) {
      PathMessage(e, "File ", tooLong, " not found");
      continue;
    }
    const DosResult file = FileOpenRead(e, path);
    if (!file.failed) {
      handle = file.value;
      break;
    }
    PathMessage(e, "File ", path, " not found");
  }

  e.SetModified();
  StoreToCursor(e);
  const WorkOffset at = wa.insertPos;
  const int32_t room = e.Room() - kReadReserve;
  if (room <= 0) {
    FileClose(e, handle);
    OutOfSpace(e);
  }
  const auto gap = static_cast<uint16_t>(room);
  TextInsert(e, at, gap);
  wa.readGapEnd = at + gap;
  const DosResult read = FileRead(e, handle, at, gap);
  FileClose(e, handle);
  if (read.failed) {
    TextDelete(e, at, gap);
    PathMessage(e, "Error reading file ", path, "");
    return;
  }
  if (read.value == gap) {
    // The file filled the gap and may go on beyond it.
    TextDelete(e, at, gap);
    OutOfSpace(e);
  }

  const uint8_t* bytes = e.Span(at, read.value);
  const void* eof = std::memchr(bytes, ascii::kCtrlZ, read.value);
  const WorkOffset end = eof != nullptr ? at + (static_cast<const uint8_t*>(eof) - bytes) : at + read.value;
  c.blockBegin = at;
  c.blockEnd = end;
  c.modeFlags |= MF_BLOCK;
  TextDelete(e, end, wa.readGapEnd - end);

  MoveToOffset(e, c.blockBegin);
  ShowCursorLine(e);
  RequestRedraw(e);
}

void PrintBlock(Engine& e) {
  const ControlBlockCopy& c = e.wa.control;
  StoreLineTrimmed(e);
  FinishAndOpenMessageRow(e);
  PromptText(e, "Printing");

  WorkOffset from = e.TextStart();
  WorkOffset to = e.TextEnd();  // the run's CR that ends the last line is included
  if ((c.modeFlags & MF_BLOCK) != 0 && c.blockBegin < c.blockEnd) {
    from = c.blockBegin;
    to = c.blockEnd;
  }
  for (WorkOffset p = from; p < to; ++p) {
    PrintChar(e, e.At(p));
    if (KeyReady(e)) {
      DiscardKey(e);
      break;
    }
  }
  // A print that reached no printer must not pass for one that did.
  if (PrintEnd(e).failed) ShowMessageAndWait(e, {"Unable to print"});
}

}  // namespace vell::engine
