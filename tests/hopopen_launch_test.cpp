// SPDX-License-Identifier: MIT
// What a viewer really gets: its arguments, environment, descriptors and signals.

#include <fcntl.h>

#include "hopopen_runner.h"

namespace hopopen_launch_test {

namespace {

using door::Machine;
using door::Outcome;
using door::Strings;
using door::Variables;

const char* const PLACEHOLDERS =
    "name = \"All\"\n"
    "schemes = [\"vnc\"]\n"
    "programs = [\"all\"]\n"
    "arguments = [\"{host}\", \"{bracketed}\", [\"-u\", \"{user}\"], [\"-p\", \"p{port}\"],\n"
    "  \"{display}\", \"{link}\", \"{{{host}}}\", \"{bracketed}::{port}\", \"\", \"last\"]\n";

// Without RECORDING and the variables for a sanitizer.
Strings environmentOf(const Outcome& outcome) {
  Strings result;
  if (!outcome.viewer) {
    ADD_FAILURE() << "no viewer was started: " << outcome.err;
    return result;
  }
  for (const std::string& variable : outcome.viewer->environment) {
    if (!variable.starts_with("RECORDING=") && !contains(variable, "SAN_OPTIONS=")) {
      result.push_back(variable);
    }
  }
  return result;
}

TEST(Arguments, AreTheTemplateWithThePiecesOfTheLink) {
  const Machine machine;
  machine.define("all", PLACEHOLDERS);
  machine.program("all");
  EXPECT_EQ(
      (Strings{"all", "host.example", "host.example", "-u", "bob", "-p", "p5903", "3",
               "vnc://bob@host.example:5903", "{host.example}", "host.example::5903", "", "last"}),
      machine.launch({"VNC://bob:secret@Host.Example.:5903/?x=1#f"}));
}

TEST(Arguments, WithAPlaceholderThatHasNoValueAreLeftOutWhole) {
  const Machine machine;
  machine.define("all", PLACEHOLDERS);
  machine.program("all");
  EXPECT_EQ((Strings{"all", "h", "h", "vnc://h", "{h}", "", "last"}), machine.launch({"vnc://h"}));
  EXPECT_EQ((Strings{"all", "h", "h", "vnc://h", "{h}", "", "last"}),
            machine.launch({"vnc://:p@h:/"}));
}

TEST(Arguments, OfAProtectionThatAreLeftOutWholeGiveNone) {
  const Machine machine;
  machine.program("plain");
  machine.define("plain", std::string(door::PLAIN) +
                              "[parameters.ViewOnly]\narguments = [\"-only-{user}\"]\n");
  EXPECT_EQ((Strings{"plain", "-only-u", "h"}), machine.launch({"vnc://u@h?ViewOnly=true"}));
  EXPECT_EQ("refused: restriction", machine.comesOf({"vnc://h?ViewOnly=true"}));
}

TEST(Arguments, HaveTheDefaultPortButTheLinkHasNot) {
  const Machine machine;
  machine.define("all", std::string(PLACEHOLDERS) + "[default]\nport = 5900\n");
  machine.program("all");
  EXPECT_EQ((Strings{"all", "h", "h", "-p", "p5900", "0", "vnc://h", "{h}", "h::5900", "", "last"}),
            machine.launch({"vnc://h"}));
}

TEST(Arguments, HaveAddressesWithAndWithoutBrackets) {
  const Machine machine;
  machine.define("all", PLACEHOLDERS);
  machine.program("all");
  EXPECT_EQ((Strings{"all", "::1", "[::1]", "-p", "p65535", "59635", "vnc://[::1]:65535", "{::1}",
                     "[::1]::65535", "", "last"}),
            machine.launch({"vnc://[::1]:65535"}));
  EXPECT_EQ((Strings{"all", "FE80::1%eth0", "[FE80::1%eth0]", "vnc://[FE80::1%25eth0]",
                     "{FE80::1%eth0}", "", "last"}),
            machine.launch({"vnc://[FE80::1%25eth0]"}));
}

TEST(Arguments, HaveTheUserEncodedInTheLinkOnly) {
  const Machine machine;
  machine.define("all", PLACEHOLDERS);
  machine.program("all");
  EXPECT_EQ((Strings{"all", "h", "h", "-u", "dom\\a.b-c_d@e", "vnc://dom%5Ca.b-c_d%40e@h", "{h}",
                     "", "last"}),
            machine.launch({"vnc://dom%5ca.b-c_d%40e@h"}));
}

TEST(Arguments, BelowDisplayZeroAreRefused) {
  const Machine machine;
  machine.define("all", PLACEHOLDERS);
  machine.program("all");
  EXPECT_EQ("refused: port", machine.comesOf({"vnc://h:5899"}));
  EXPECT_EQ("all", machine.comesOf({"vnc://h:5900"}));
}

TEST(Arguments, AreInTheOrderOfProgramHostParametersAndTheRest) {
  const Machine machine;
  machine.define("a", R"(name = "A"
schemes = ["vnc"]
programs = ["a"]
arguments = ["last", "{host}"]
stranger = ["-s", ["-t", "{host}"], ["-u", "{user}"]]
trusted = ["never"]
[parameters.Shared]
arguments = ["-shared"]
[parameters.QualityLevel]
allow = "[0-9]"
arguments = [["-q", "{value}"], "-Q{value}"]
[parameters.viewonly]
arguments = ["-v"]
)");
  machine.program("a");
  EXPECT_EQ((Strings{"a", "-s", "-t", "h", "-q", "7", "-Q7", "-v", "-shared", "last", "h"}),
            machine.launch({"vnc://h?qualitylevel=7&other=1&VIEWONLY=Yes&Shared=0"}));
  EXPECT_EQ((Strings{"a", "-s", "-t", "h", "-shared", "last", "h"}),
            machine.launch({"vnc://h?Shared&QualityLevel=10&ViewOnly=no"}));
}

TEST(Arguments, HaveTheUserWhereverItComesFrom) {
  const Machine machine;
  machine.define("a", R"(name = "A"
schemes = ["vnc"]
programs = ["a"]
stranger = [["-s", "{user}"]]
trusted = [["-t", "{user}"]]
arguments = [["-a", "{user}"], "{link}"]
[parameters.Shared]
arguments = [["-p", "{user}"]]
)");
  machine.program("a");
  machine.set("[trust]\nhosts = [\"good\"]\n");
  for (const char* link :
       {"vnc://bob@h?Shared=1", "vnc://h?Shared=1&VncUsername=bob",
        "vnc://h?VncUsername=bob&Shared=1", "vnc://bob@h?Shared&VncUsername=bob"}) {
    EXPECT_EQ((Strings{"a", "-s", "bob", "-p", "bob", "-a", "bob", "vnc://bob@h"}),
              machine.launch({link}))
        << link;
  }
  EXPECT_EQ((Strings{"a", "-t", "bob", "-a", "bob", "vnc://bob@good"}),
            machine.launch({"vnc://good?VncUsername=bob"}));
}

TEST(Arguments, GoThroughNoShell) {
  const Machine machine;
  machine.define("a", R"(name = "A"
schemes = ["vnc"]
programs = ["a"]
arguments = ["$HOME", "~", "*", "a b", "`id`", "\\", "'", "\"", "; touch x", "%s", "\n", "\u00e4"]
[parameters.ConnectionName]
allow = ".*"
arguments = ["{value}"]
)");
  machine.program("a");
  EXPECT_EQ((Strings{"a", "$(touch x);'`touch x`\"|&<>*?~ {host}%41", "$HOME", "~", "*", "a b",
                     "`id`", "\\", "'", "\"", "; touch x", "%s", "\n", "\xC3\xA4"}),
            machine.launch({"vnc://h?ConnectionName=$(touch%20x);'%60touch%20x%60%22%7C%26%3C%3E*?~"
                            "%20%7Bhost%7D%2541"}));
  EXPECT_TRUE(std::filesystem::is_empty(machine.path("work")));
}

TEST(Values, MustMatchTheWholeExpression) {
  const Machine machine;
  machine.define("a", R"(name = "A"
schemes = ["vnc"]
programs = ["a"]
arguments = []
[parameters.ColorLevel]
allow = "a|bc"
arguments = ["{value}"]
)");
  machine.program("a");
  EXPECT_EQ((Strings{"a", "a"}), machine.launch({"vnc://h?ColorLevel=a"}));
  EXPECT_EQ((Strings{"a", "bc"}), machine.launch({"vnc://h?ColorLevel=bc"}));
  for (const char* value : {"ac", "abc", "b", "", "xa", "A", "-a"}) {
    EXPECT_EQ((Strings{"a"}), machine.launch({"vnc://h?ColorLevel=" + std::string(value)}))
        << value;
  }
}

TEST(Environment, StaysAsItWasOtherwise) {
  const Machine machine;
  machine.plain();
  const Outcome launch = machine.call(
      {.arguments = {"vnc://u:p@h"}, .further = {"A=1", "EMPTY=", "LINES=a\nb", "B=\xC3\xA4"}});
  EXPECT_EQ(
      (Strings{"HOME=" + machine.path("home"), "PATH=" + machine.path("bin"),
               "XDG_CONFIG_DIRS=" + machine.path("etc"),
               "XDG_CONFIG_HOME=" + machine.path("config"),
               "XDG_DATA_DIRS=" + machine.path("share"), "XDG_DATA_HOME=" + machine.path("data"),
               "A=1", "EMPTY=", "LINES=a\nb", "B=\xC3\xA4"}),
      environmentOf(launch));
}

const char* const WITH_ENVIRONMENT =
    "name = \"Env\"\n"
    "schemes = [\"vnc\"]\n"
    "programs = [\"env\"]\n"
    "arguments = []\n"
    "unset = [\"VNC_USERNAME\", \"VNC_PASSWORD\", \"VIA\", \"NOT_THERE\"]\n"
    "[environment]\n"
    "VNC_USERNAME = \"{user}\"\n"
    "VNC_PASSWORD = \"{password}\"\n"
    "FIXED = \"{{{host}}}:{port}\"\n";

// The variables of the environment that the definition above names.
std::multimap<std::string, std::string> concerned(const Outcome& outcome) {
  std::multimap<std::string, std::string> result;
  for (const std::string& variable : environmentOf(outcome)) {
    const std::size_t sign = variable.find('=');
    const std::string name = variable.substr(0, sign);
    if (name.starts_with("VNC_") || name.starts_with("VIA") || name == "FIXED") {
      result.emplace(name, variable.substr(sign + 1));
    }
  }
  return result;
}
using Found = std::multimap<std::string, std::string>;

TEST(Environment, GetsThePiecesOfTheLink) {
  const Machine machine;
  machine.define("env", WITH_ENVIRONMENT);
  machine.program("env");
  EXPECT_EQ(
      (Found{{"VNC_USERNAME", "bob"}, {"VNC_PASSWORD", "a=b c$HOME\xC3\xA4"}, {"FIXED", "{h}:1"}}),
      concerned(machine.run({"vnc://bob:a=b%20c$HOME%C3%A4@h:1"})));
  EXPECT_EQ((Found{{"VNC_USERNAME", "bob"}, {"VNC_PASSWORD", "x"}}),
            concerned(machine.run({"vnc://h?VncUsername=bob&VncPassword=x"})));
}

TEST(Environment, LosesWhatIsToBeUnsetAlsoWithoutAValue) {
  const Machine machine;
  machine.define("env", WITH_ENVIRONMENT);
  machine.program("env");
  const Variables session{{"VNC_USERNAME", "me"},
                          {"VNC_PASSWORD", "session"},
                          {"VNC_PASSWORD_FILE", "kept"},
                          {"VIA", "command"},
                          {"VIAX", "kept"}};
  EXPECT_EQ((Found{{"VNC_PASSWORD_FILE", "kept"}, {"VIAX", "kept"}}),
            concerned(machine.run({"vnc://h"}, session)));
  EXPECT_EQ((Found{{"VNC_USERNAME", "bob"}, {"VNC_PASSWORD_FILE", "kept"}, {"VIAX", "kept"}}),
            concerned(machine.run({"vnc://bob@h"}, session)));
}

TEST(Environment, HasNoSecondValueOfWhatIsSetOrUnset) {
  const Machine machine;
  machine.define("env", WITH_ENVIRONMENT);
  machine.program("env");
  const Outcome launch =
      machine.call({.arguments = {"vnc://bob@h:7"},
                    .further = {"VNC_USERNAME=a", "VIA=a", "VNC_PASSWORD=a", "FIXED=a", "VIA=b",
                                "FIXED=b", "VNC_USERNAME=b", "VNC_PASSWORD=b"}});
  EXPECT_EQ((Found{{"VNC_USERNAME", "bob"}, {"FIXED", "{h}:7"}}), concerned(launch));
}

TEST(Environment, IsToldByADryRunWithoutThePassword) {
  const Machine machine;
  machine.define("env", WITH_ENVIRONMENT);
  machine.program("env");
  const door::Json told = machine.dry({"vnc://bob:secret@h:7"});
  EXPECT_EQ((std::map<std::string, std::string>{
                {"VNC_USERNAME", "bob"}, {"VNC_PASSWORD", "***"}, {"FIXED", "{h}:7"}}),
            (told["environment"].get<std::map<std::string, std::string>>()));
  EXPECT_EQ((Strings{"VNC_USERNAME", "VNC_PASSWORD", "VIA", "NOT_THERE"}),
            told["unset"].get<Strings>());
  EXPECT_EQ(door::Json::object(), machine.dry({"vnc://h"})["environment"]);
}

TEST(Launch, KeepsDescriptorsFolderAndProcess) {
  const Machine machine;
  machine.plain();
  machine.write("file", "");
  const std::string file = machine.path("file");
  const Outcome launch = machine.call({.arguments = {"--log=log", "vnc://h"}, .prepare = [&] {
                                         closefrom(3);
                                         dup2(open(file.c_str(), O_RDONLY | O_CLOEXEC), 17);
                                       }});
  ASSERT_TRUE(launch.viewer) << launch.err;
  EXPECT_EQ((std::map<int, std::string>{
                {0, "/dev/null"}, {1, machine.path("out")}, {2, machine.path("err")}, {17, file}}),
            launch.viewer->descriptors);
  EXPECT_EQ(machine.path("work"), launch.viewer->folder);
  EXPECT_EQ(launch.pid, launch.viewer->pid) << "it becomes the viewer";
}

TEST(Launch, WorksWithoutStandardDescriptors) {
  const Machine machine;
  machine.plain();
  const Outcome launch = machine.call({.arguments = {"vnc://h"}, .prepare = [] {
                                         close(0);
                                         close(1);
                                         close(2);
                                       }});
  EXPECT_EQ(42, launch.status);
  ASSERT_TRUE(launch.viewer);
  EXPECT_EQ((Strings{"plain", "h"}), launch.viewer->arguments);
}

TEST(Launch, KeepsSignalsAndTheMaskOfNewFiles) {
  const Machine machine;
  machine.plain();
  const Outcome usual = machine.run({"vnc://h"});
  const Outcome other = machine.call({.arguments = {"vnc://h"}, .prepare = [] {
                                        umask(0135);
                                        signal(SIGPIPE, SIG_IGN);
                                        signal(SIGCHLD, SIG_IGN);
                                        sigset_t mask;
                                        sigemptyset(&mask);
                                        sigaddset(&mask, SIGUSR1);
                                        sigprocmask(SIG_BLOCK, &mask, nullptr);
                                      }});
  ASSERT_TRUE(usual.viewer && other.viewer);
  EXPECT_EQ("0000000000000000", usual.viewer->status.at("SigIgn"));
  EXPECT_EQ("0000000000000000", usual.viewer->status.at("SigBlk"));
  EXPECT_EQ("0000000000000000", usual.viewer->status.at("SigCgt"));
  EXPECT_EQ("0000000000011000", other.viewer->status.at("SigIgn"));
  EXPECT_EQ("0000000000000200", other.viewer->status.at("SigBlk"));
  EXPECT_EQ("0135", other.viewer->status.at("Umask"));
}

TEST(Launch, EndsWithTheStatusOfTheViewer) {
  const Machine machine;
  machine.define("plain", door::PLAIN);
  for (const int status : {0, 1, 7, 255}) {
    machine.script("plain", "exit " + std::to_string(status) + "\n");
    EXPECT_EQ(status, machine.run({"vnc://h"}).status);
  }
  machine.script("plain", "kill -9 $$\n");
  EXPECT_EQ(1009, machine.run({"vnc://h"}).status);
}

TEST(Launch, SaysNothingItself) {
  const Machine machine;
  machine.plain();
  const Outcome launch = machine.run({"vnc://u:p@h:5900/?Shared=1&other=2#f"});
  EXPECT_EQ(42, launch.status);
  EXPECT_EQ("", launch.out);
  EXPECT_EQ("", launch.err) << "only --dry-run says what is dropped";
}

TEST(Launch, OfAFileThatTheKernelDoesNotExecuteIsRefusedAtOnce) {
  const Machine machine;
  machine.define("plain", door::PLAIN);
  struct Case {
    const char* what;
    const char* text;
  };
  for (const Case& row : {Case{"no format", "touch made-by-a-shell\n"},
                          {"no byte", ""},
                          {"an interpreter that is not there", "#!/no/such/interpreter\n"}}) {
    SCOPED_TRACE(row.what);
    machine.write("bin/plain", row.text);
    std::filesystem::permissions(machine.path("bin/plain"), std::filesystem::perms::owner_all);
    const Outcome launch = machine.run({"vnc://h"});
    EXPECT_EQ(3, launch.status);
    EXPECT_GT(2.5, launch.seconds);
    EXPECT_TRUE(launch.err.starts_with("hopopen: ")) << launch.err;
    EXPECT_TRUE(launch.err.ends_with(" (start)\n")) << launch.err;
    EXPECT_TRUE(contains(launch.err, "Plain")) << launch.err;
    EXPECT_EQ(1U, countOf(launch.err, "\n")) << launch.err;
    EXPECT_FALSE(machine.has("work/made-by-a-shell"));
  }
}

TEST(Launch, ThatFailsNamesWhatToInstallAgain) {
  const Machine machine;
  machine.define("plain", std::string(door::PLAIN) + "packages = [\"plain-viewer\", \"other\"]\n");
  machine.write("bin/plain", "");
  std::filesystem::permissions(machine.path("bin/plain"), std::filesystem::perms::owner_all);
  const Outcome launch = machine.run({"vnc://h"});
  EXPECT_EQ(3, launch.status);
  EXPECT_TRUE(contains(launch.err,
                       "Plain could not be started: Exec format error. "
                       "Install it again: plain-viewer and other."))
      << launch.err;
}

TEST(Launch, InATerminalThatTheKernelDoesNotExecuteIsRefused) {
  const Machine machine;
  machine.define("plain", std::string(door::PLAIN) + "terminal = true\n");
  machine.program("plain");
  machine.write("bin/xdg-terminal-exec", "nothing that runs\n");
  std::filesystem::permissions(machine.path("bin/xdg-terminal-exec"),
                               std::filesystem::perms::owner_all);
  const Outcome launch = machine.run({"vnc://h"});
  EXPECT_EQ(3, launch.status);
  EXPECT_TRUE(launch.err.ends_with(" (start)\n")) << launch.err;
}

}  // namespace

}  // namespace hopopen_launch_test
