// The error-position commands. The commands walk the list from its first
// record and rely on its ascending order; an error exactly at the cursor is
// neither the next nor the previous one, so that after one is shown the two
// commands step to its neighbours.
#include "engine/blocks/error_list.h"

#include <cstring>
#include <optional>
#include <string>

#include "engine/screen.h"
#include "engine/status_line.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/line_buffer.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {

// The longest message read from errorProc's answer.
constexpr uint32_t kMaxMessage = 255;

// The records of the list from its first one, while their tag says so.
class ErrorWalk {
 public:
  ErrorWalk(Engine& e, uint32_t first) : memory_(e.machine.memory), at_(first) {}
  std::optional<ErrorRecord> Next() {
    if (at_ + sizeof(ErrorRecord) > platform::Memory::kSize) return std::nullopt;
    ErrorRecord record;
    std::memcpy(&record, memory_.At(at_, sizeof record), sizeof record);
    if (record.tag != kErrorRecordTag) return std::nullopt;
    at_ += sizeof record;
    return record;
  }

 private:
  platform::Memory& memory_;
  uint32_t at_;
};

void NoErrors(Engine& e) { ShowMessageAndWait(e, {"*** No Errors Found"}); }

// The cursor's position in the list's terms and the list's first record; or
// nothing when there is no list or it is empty, after the no-errors message.
struct ErrorSearch {
  TextOffset cursor;
  uint32_t first;
};

std::optional<ErrorSearch> FindErrorList(Engine& e) {
  StoreLineTrimmed(e);
  const TextOffset cursor = ToTextOffset(CursorTextOffset(e));
  const FarPtr list = e.wa.control.auxBlock;
  // A null pointer is the empty list of a caller that has none.
  if (list.offset != kNoErrorList && !list.IsNull() && *e.Far(list) == kErrorRecordTag) {
    return ErrorSearch{cursor, platform::Linear(list)};
  }
  NoErrors(e);
  return std::nullopt;
}

bool HasErrorProc(Engine& e) {
  const FarPtr proc = e.wa.control.errorProc;
  return proc.segment != 0 && e.machine.procedures.IsProcedure(proc);
}

// The message errorProc gives for `number`, read right after the call.
std::string ErrorMessage(Engine& e, uint16_t number) {
  const uint32_t result = e.machine.procedures.Call(e.wa.control.errorProc, number);
  const uint32_t text = platform::Linear(ErrorTextAddress(result));
  std::string message;
  for (uint32_t at = text; at < platform::Memory::kSize && message.size() < kMaxMessage; ++at) {
    const uint8_t c = e.machine.memory.Byte(at);
    if (c == 0) break;
    message += static_cast<char>(c);
  }
  return message;
}

}  // namespace

void ShowError(Engine& e, const ErrorRecord& record) {
  // A position beyond the text lands on its final CR.
  MoveToOffset(e, record.position < ToTextOffset(e.TextEnd()) ? ToWorkOffset(record.position) : e.TextEnd());
  FinishAndOpenMessageRow(e);
  MessageText(e, "Error ");
  WriteNumber(e, record.number, 0);
  // Without a procedure the number stands alone.
  if (HasErrorProc(e)) {
    MessageText(e, ": ");
    WriteText(e, ErrorMessage(e, record.number).c_str());
  }
  e.wa.editFlags |= EF_HOLD_MESSAGE;
  e.onErrorShownAtStart = record.position == 0;
}

void PreviousError(Engine& e) {
  const std::optional<ErrorSearch> search = FindErrorList(e);
  if (!search) return;
  ErrorWalk walk(e, search->first);
  std::optional<ErrorRecord> before;
  while (const std::optional<ErrorRecord> record = walk.Next()) {
    if (record->position >= search->cursor) break;
    before = record;
  }
  if (before) {
    ShowError(e, *before);
  } else {
    NoErrors(e);
  }
}

// At the very start of the text an error at position 0 counts as the next
// one, unless an error command has just put the cursor on it: an error
// exactly at the cursor is then neither next nor previous, as everywhere.
void NextError(Engine& e) {
  const std::optional<ErrorSearch> search = FindErrorList(e);
  if (!search) return;
  ErrorWalk walk(e, search->first);
  const std::optional<ErrorRecord> first = walk.Next();
  if (search->cursor == 0 && first->position == 0 && !e.onErrorShownAtStart) {
    ShowError(e, *first);
    return;
  }
  for (std::optional<ErrorRecord> record = first; record; record = walk.Next()) {
    if (record->position > search->cursor) {
      ShowError(e, *record);
      return;
    }
  }
  NoErrors(e);
}

}  // namespace vell::engine
