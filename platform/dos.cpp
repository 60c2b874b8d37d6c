// Placeholder until the DOS services land: every file service fails.
#include "platform/dos.h"

namespace vell::platform {

struct Dos::OpenFile {};

DosConfig DosConfig::FromEnvironment() { return {}; }
Dos::Dos(Host& host, DosConfig config) : host_(host), config_(std::move(config)) {}
Dos::~Dos() = default;
TimeOfDay Dos::GetTime() { return host_.Now(); }
uint8_t Dos::CurrentDrive() const { return 2; }
uint16_t Dos::CurrentDirectory(uint8_t, std::string& path) const { path.clear(); return 0; }
DosHandle Dos::Open(std::string_view, uint8_t) { return {0, dos_error::kFileNotFound}; }
DosHandle Dos::Create(std::string_view) { return {0, dos_error::kAccessDenied}; }
DosHandle Dos::CreateNew(std::string_view) { return {0, dos_error::kAccessDenied}; }
DosHandle Dos::CreateReplacement(std::string_view) { return {0, dos_error::kAccessDenied}; }
uint16_t Dos::Read(uint16_t, uint8_t*, uint16_t, uint16_t& t) { t = 0; return dos_error::kInvalidHandle; }
uint16_t Dos::Write(uint16_t, const uint8_t*, uint16_t, uint16_t& t) { t = 0; return dos_error::kInvalidHandle; }
uint16_t Dos::Close(uint16_t) { return dos_error::kInvalidHandle; }
uint16_t Dos::Discard(uint16_t) { return dos_error::kInvalidHandle; }
uint16_t Dos::FileSize(uint16_t, uint32_t& size) { size = 0; return dos_error::kInvalidHandle; }
uint16_t Dos::Delete(std::string_view) { return dos_error::kFileNotFound; }
uint16_t Dos::Rename(std::string_view, std::string_view) { return dos_error::kFileNotFound; }
std::optional<std::string> Dos::HostPath(std::string_view) const { return std::nullopt; }

}  // namespace vell::platform
