// What the terminal host makes of its environment: the terminal that TERM
// names, refused by the real program when it cannot show a full screen, and
// the locale's character set, which decides how the screen is drawn.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "host/terminal_host.h"

namespace vell::platform {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The real program with `environment` before it (an env(1) argument list),
// its standard streams not a terminal: its exit code, what it wrote to
// standard output and to standard error.
struct Outcome {
  int code;
  std::string out, err;
};
Outcome RunVell(const std::string& environment) {
  const fs::path dir = fs::temp_directory_path() / ("vell-env-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string command = "cd '" + dir.string() + "' && env " + environment + " '" VELL_BINARY
                              "' notes.txt </dev/null >out 2>err";
  const int status = std::system(command.c_str());
  Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "out"), Slurp(dir / "err")};
  EXPECT_FALSE(fs::exists(dir / "notes.txt")) << "the file was touched";
  fs::remove_all(dir);
  return outcome;
}

TEST(TerminalEnvironmentTest, TheProgramRefusesADumbOrUnknownTerminalBeforeTouchingIt) {
  struct Case {
    const char* environment;
    const char* message;
  };
  for (const Case& c : {Case{"TERM=dumb", "vell: TERM=dumb names a terminal that cannot show a full screen"},
                        Case{"-u TERM", "vell: TERM is not set"}, Case{"TERM=", "vell: TERM is not set"}}) {
    const Outcome outcome = RunVell(c.environment);
    EXPECT_EQ(outcome.code, 1) << c.environment;
    EXPECT_EQ(outcome.out, "") << c.environment << ": nothing reaches the terminal";
    EXPECT_EQ(outcome.err.rfind(c.message, 0), 0u) << c.environment << ": " << outcome.err;
    EXPECT_NE(outcome.err.find("xterm-256color"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.back(), '\n');
  }
  const Outcome known = RunVell("TERM=xterm");
  EXPECT_EQ(known.code, 1);
  EXPECT_EQ(known.err, "vell: standard input and output must be a terminal\n") << "a known terminal passes";
}

// Sets the locale variables for the life of the object, and puts back what
// was there.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* all, const char* ctype, const char* lang) {
    for (int i = 0; i < 3; ++i) {
      const char* old = std::getenv(kNames[i]);
      saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    Set(0, all);
    Set(1, ctype);
    Set(2, lang);
  }
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) Set(i, saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  static void Set(int i, const char* value) {
    if (value) ::setenv(kNames[i], value, 1);
    else ::unsetenv(kNames[i]);
  }
  std::optional<std::string> saved_[3];
};

TEST(TerminalEnvironmentTest, TheLocalesCharacterSetDecidesBetweenUtf8AndTheLineDrawingSet) {
  struct Case {
    const char *all, *ctype, *lang;
    bool utf8;
  };
  for (const Case& c : {
           Case{nullptr, nullptr, nullptr, false},            // the C locale: ASCII
           Case{"C", nullptr, "C.UTF-8", false},               // LC_ALL wins
           Case{nullptr, nullptr, "C.UTF-8", true},
           Case{nullptr, "C.UTF-8", "C", true},                // LC_CTYPE over LANG
           Case{"POSIX", nullptr, nullptr, false},
           // Not installed: the name tells.
           Case{nullptr, nullptr, "xx_YY.UTF-8", true},
           Case{nullptr, nullptr, "xx_YY.utf8@euro", true},
           Case{nullptr, nullptr, "xx_YY.ISO-8859-1", false},
       }) {
    LocaleEnvironment environment(c.all, c.ctype, c.lang);
    EXPECT_EQ(TerminalHost::LocaleIsUtf8(), c.utf8)
        << "LC_ALL=" << (c.all ? c.all : "") << " LC_CTYPE=" << (c.ctype ? c.ctype : "")
        << " LANG=" << (c.lang ? c.lang : "");
  }
}

}  // namespace
}  // namespace vell::platform
