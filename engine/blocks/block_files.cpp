// Block files and printing. A block file takes the edited file's form: in
// DOS form the block is written with one DOS write straight from the text,
// its end-of-file byte placed in the text for that write, and in another
// form translated to it. A file is read with one DOS read straight into a
// gap opened at the cursor, translated where it is a Unix or UTF-8 file,
// and the part of the gap it did not fill is closed again. Names are
// qualified into `blockFilePath`; the typed name stays in `blockFileName`
// and is offered again by the next prompt.
#include "engine/blocks/block_files.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ascii.h"
#include "engine/blocks/block_edit.h"
#include "engine/file_names.h"
#include "engine/key_input.h"
#include "engine/screen.h"
#include "engine/status_line.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_buffer.h"
#include "engine/text/window.h"
#include "platform/cp437.h"
#include "platform/text_form.h"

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
  None,         // an empty answer, or one cut short by a blank or a character that ends a name
  Path,         // `blockFilePath` holds the qualified name
  Unreachable,  // the qualified name, given back, names no file the commands may take
};

// Asks for a block file's name after `question`, offering the last one, and
// qualifies it. A name the user cut short ends the command, as typed. A
// qualified name too long for `blockFilePath` (its length comes from the
// current directory, which the prompt does not show) and a FIFO or a device
// (which could hold the editor for ever) are unreachable: the commands tell
// of them as of a file they cannot read or create, rather than end as if
// they had worked or wait without end.
BlockName AskBlockFileName(Engine& e, const char* question, std::string& unreachable) {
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
  if (QualifyFileName(e, typed, path, sizeof wa.blockFilePath) == Qualified::TooLong ||
      e.machine.dos.IsSpecialFile(NameOf(path))) {
    unreachable = qualified;
    return BlockName::Unreachable;
  }
  return BlockName::Path;
}

// Takes the key that stopped the printing; an extended key goes whole, so
// that its scan code does not arrive as a typed character.
void DiscardKey(Engine& e) {
  if (ReadKeyByte(e) == 0x00) ReadKeyByte(e);
}

// The edited file's form, as a block file takes it: no byte-order mark.
platform::TextForm BlockForm(const Engine& e) {
  platform::TextForm form = e.machine.textForm;
  form.byteOrderMark = false;
  return form;
}

// Writes the block to the open file (a device when its handle is 4 or
// less) and closes it. A DOS-form block is one DOS write straight from the
// text, its end-of-file byte placed in the text for the write; in another
// form the block is written translated to it, with the end-of-file byte
// where that form has one. After a failure a replacement has been thrown
// away and the old file is as it was; a file written in place has its old
// content back unless putting it back failed too, which leaves the file
// damaged. `complete`: all was written, but perhaps the end-of-file byte.
DosResult WriteBlockTo(Engine& e, uint16_t handle, bool& complete) {
  ControlBlockCopy& c = e.wa.control;
  const bool file = handle > 4;
  const platform::TextForm form = BlockForm(e);
  if (form == platform::kDosForm) {
    const uint8_t saved = e.At(c.blockEnd);
    e.At(c.blockEnd) = ascii::kCtrlZ;
    const uint16_t count = static_cast<uint16_t>((c.blockEnd - c.blockBegin) + (file ? 1 : 0));
    const DosResult written = FileWriteClose(e, handle, c.blockBegin, count);
    e.At(c.blockEnd) = saved;
    complete = !written.failed && (written.value == count || written.value + 1u == count);
    return written;
  }
  const uint16_t length = c.blockEnd - c.blockBegin;
  std::string bytes = platform::ToFile(form, {reinterpret_cast<const char*>(e.Span(c.blockBegin, length)), length});
  const size_t endByte = form.endByte && file ? 1 : 0;
  if (endByte != 0) bytes += static_cast<char>(ascii::kCtrlZ);
  platform::Dos& dos = e.machine.dos;
  size_t done = 0;
  const uint16_t error = dos.WriteAll(handle, bytes, done);
  const bool keep = error == platform::dos_error::kNone && done + endByte >= bytes.size();
  const uint16_t closeError = keep ? dos.Close(handle) : dos.Discard(handle);
  complete = keep && closeError == platform::dos_error::kNone;
  if (error != platform::dos_error::kNone) return {true, error};
  return Outcome(closeError, 0);
}

// The block file's bytes just read to `at`, `length` of them, in the form
// the editor holds a text: a Unix or UTF-8 file is translated as the
// edited file is at its load, UTF-8 into the PC set only where the edited
// file holds its text in the PC set. Nothing when the form needs no change.
std::optional<std::string> HeldForm(Engine& e, WorkOffset at, uint16_t length) {
  const std::string_view bytes(reinterpret_cast<const char*>(e.Span(at, length)), length);
  platform::TextForm form = platform::ReadForm(bytes, false);
  if (e.machine.textForm.charset == platform::Charset::Utf8Bytes) form.charset = platform::Charset::Utf8Bytes;
  if (!form.unixLines && form.charset != platform::Charset::Utf8) return std::nullopt;
  return platform::ToHeld(form, bytes);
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
    std::string unreachable;
    const BlockName name = AskBlockFileName(e, "Write block to file", unreachable);
    if (name == BlockName::None) return;
    if (name == BlockName::Unreachable) {
      PathMessage(e, "Unable to create ", unreachable, "");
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

    bool complete = false;
    const DosResult written = WriteBlockTo(e, file.value, complete);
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
    std::string unreachable;
    const BlockName name = AskBlockFileName(e, "Read block from file", unreachable);
    if (name == BlockName::None) return;
    if (name == BlockName::Unreachable) {
      PathMessage(e, "File ", unreachable, " not found");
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
  WorkOffset end = eof != nullptr ? at + (static_cast<const uint8_t*>(eof) - bytes) : at + read.value;
  if (const std::optional<std::string> held = HeldForm(e, at, end - at)) {
    if (held->size() >= gap) {
      TextDelete(e, at, gap);
      OutOfSpace(e);
    }
    std::memcpy(e.Span(at, static_cast<uint16_t>(held->size())), held->data(), held->size());
    end = at + static_cast<uint16_t>(held->size());
  }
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
  // In the edited file's form: LF line ends, UTF-8. In LF lines the run's
  // CR after the text is an LF too, where the text does not end in one.
  const platform::TextForm& form = e.machine.textForm;
  const WorkOffset runCr = e.TextEnd() - 1;
  for (WorkOffset p = from; p < to; ++p) {
    uint8_t b = e.At(p);
    if (form.unixLines && b == ascii::kCr) {
      if (p + 1 < to && e.At(p + 1) == ascii::kLf) continue;
      if (p == runCr) {
        if (p > e.TextStart() && e.At(p - 1) == ascii::kLf) continue;
        b = ascii::kLf;
      }
    }
    if (form.charset == platform::Charset::Utf8 && b >= 0x80) {
      for (const char u : platform::cp437::Utf8(b)) PrintChar(e, static_cast<uint8_t>(u));
    } else {
      PrintChar(e, b);
    }
    if (KeyReady(e)) {
      DiscardKey(e);
      break;
    }
  }
  // A print that reached no printer must not pass for one that did.
  if (PrintEnd(e).failed) ShowMessageAndWait(e, {"Unable to print"});
}

}  // namespace vell::engine
