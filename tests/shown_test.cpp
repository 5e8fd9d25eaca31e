// SPDX-License-Identifier: MIT
// How links are shown.

#include "shown.h"

#include <gtest/gtest.h>

#include <string>

namespace hopopen::shown_test {
namespace {

TEST(Masked, HidesThePasswordOfTheUserInformation) {
  EXPECT_EQ("vnc://u:***@h", masked("vnc://u:secret@h"));
  EXPECT_EQ("vnc://:***@h:5900/", masked("vnc://:secret@h:5900/"));
  EXPECT_EQ("vnc://u:***@h", masked("vnc://u:sec:ret@h"));
  EXPECT_EQ("ssh://u;fingerprint=a:***@h", masked("ssh://u;fingerprint=a:secret@h"));
}

TEST(Masked, DoesNotTellWhetherAPasswordIsEmpty) {
  EXPECT_EQ("vnc://u:***@h", masked("vnc://u:@h"));
  EXPECT_EQ("vnc://h?password=***&a=b", masked("vnc://h?password=&a=b"));
  EXPECT_EQ("vnc://h?password=***", masked("vnc://h?password="));
}

TEST(Masked, HidesItWhateverElseIsWrong) {
  EXPECT_EQ("vnc://u:***@h", masked("vnc://u:sec@ret@h"));
  EXPECT_EQ("vnc:u:***@h", masked("vnc:u:secret@h"));
  EXPECT_EQ("vnc:/u:***@h", masked("vnc:/u:secret@h"));
  EXPECT_EQ("vnc:///u:***@h/", masked("vnc:///u:secret@h/"));
  EXPECT_EQ("ssh://u;password=***@h", masked("ssh://u;password=a@b@h"));
  EXPECT_EQ("x://h?a=1:***", masked("x://h?a=1:2&password=3@4"));
  EXPECT_EQ("vnc://h/x:***@y", masked("vnc://h/x:secret@y"));
  EXPECT_EQ("1 x://u:***@h", masked("1 x://u:secret@h"));
  EXPECT_EQ("://u:***@h", masked("://u:secret@h"));
  EXPECT_EQ("vnc://u:***@h\n[", masked("vnc://u:sec\nret[@h\n["));
  EXPECT_EQ("vnc://u:***@", masked("vnc://u:%zz@"));
}

TEST(Masked, LeavesWhatIsNoPassword) {
  for (const char* const same :
       {"", ":", "vnc://h:5900", "vnc://u@h:5900/", "vnc://h:5900/a@b", "vnc://h:1?x=a@b",
        "vnc://h:1#a@b", "vnc://h/?user=u&pass=p", "u@h", "vnc://[::1]:5900", "vnc://h?passwords=x",
        "vnc://h?xpassword=x", "vnc://h?password"}) {
    EXPECT_EQ(same, masked(same));
  }
}

TEST(Masked, HidesSecretParameters) {
  EXPECT_EQ("vnc://h?VncPassword=***", masked("vnc://h?VncPassword=secret"));
  EXPECT_EQ("vnc://h/?a=1&sshpassword=***&b=2#c", masked("vnc://h/?a=1&sshpassword=x=y&b=2#c"));
  EXPECT_EQ("vnc://h?PASSWORD=***#f", masked("vnc://h?PASSWORD=secret#f"));
  EXPECT_EQ("vnc://h?%70assw%6Frd=***", masked("vnc://h?%70assw%6Frd=secret"));
  EXPECT_EQ("h?password=***", masked("h?password=secret"));
  EXPECT_EQ("vnc://h?a=b?c&password=***&password=***",
            masked("vnc://h?a=b?c&password=x&password=y"));
}

TEST(Masked, HidesSecretParametersOfTheUserInformation) {
  EXPECT_EQ("ssh://u;password=***@h", masked("ssh://u;password=secret@h"));
  EXPECT_EQ("ssh://u;a=b,password=***,c=d:***@h", masked("ssh://u;a=b,password=x,c=d:secret@h"));
  EXPECT_EQ("ssh://;password=***@h:22/", masked("ssh://;password=x@h:22/"));
}

TEST(Masked, HidesPairsWhoseNamesContainPassword) {
  EXPECT_EQ("rdp://full%20address=s:h&password%2051=***&x=s:y",
            masked("rdp://full%20address=s:h&password%2051=b:01&x=s:y"));
  EXPECT_EQ("RDP://GatewayPassword=***#x", masked("RDP://GatewayPassword=s:a@b:c#x"));
  EXPECT_EQ("rdp://x=s:y&my%70assword:***", masked("rdp://x=s:y&my%70assword:s:a=b"));
  EXPECT_EQ("rdp://password=***", masked("rdp://password="));
}

TEST(Masked, LeavesTheAddressOfPairs) {
  EXPECT_EQ("rdp://full%20address=s:a:b@c", masked("rdp://full%20address=s:a:b@c"));
  EXPECT_EQ("rdp://u:***@h", masked("rdp://u:a=b@h"));
}

TEST(Masked, EndsAValueOfSpiceAtASemicolon) {
  EXPECT_EQ("spice+tls://h?password=***;port=1&x", masked("spice+tls://h?password=a;port=1&x"));
  EXPECT_EQ("vnc://h?password=***&x", masked("vnc://h?password=a;port=1&x"));
}

TEST(Quoted, EscapesWhatATerminalOrAReaderCouldTakeForSomethingElse) {
  EXPECT_EQ("\"vnc://h\"", quoted("vnc://h", SHORT));
  EXPECT_EQ("\"a\\x22b\\x5Cc\"", quoted("a\"b\\c", SHORT));
  EXPECT_EQ("\"\\x00\\x1B[31m\\x0A\\x7F\\x80\\xFF ~\"",
            quoted(std::string("\0\x1B[31m\n\x7F\x80\xFF ~", 12), SHORT));
  EXPECT_EQ("\"\"", quoted("", SHORT));
}

TEST(Quoted, CutsLongTexts) {
  EXPECT_EQ('"' + std::string(119, 'a') + '"', quoted(std::string(119, 'a'), SHORT));
  EXPECT_EQ('"' + std::string(120, 'a') + '"', quoted(std::string(120, 'a'), SHORT));
  EXPECT_EQ('"' + std::string(120, 'a') + "...\"", quoted(std::string(121, 'a'), SHORT));
  EXPECT_EQ('"' + std::string(119, 'a') + "\\x0A...\"",
            quoted(std::string(119, 'a') + "\nb", SHORT));
}

TEST(Printable, EscapesOtherBytes) {
  EXPECT_EQ("/a \"b\\c\\x0A\\xC3\\xA9", printable("/a \"b\\c\n\xC3\xA9"));
}

TEST(WithoutMarkup, EscapesWhatMarkupBeginsWith) {
  EXPECT_EQ("\\x3Cb\\x3Ea \\x26amp; c\\x3C/b\\x3E", withoutMarkup("<b>a &amp; c</b>"));
}

TEST(Secret, IsAParameterOfOneOfThreeNames) {
  EXPECT_TRUE(isSecret("vncPASSWORD"));
  EXPECT_TRUE(isSecret("SshPassword"));
  EXPECT_TRUE(isSecret("Password"));
  EXPECT_FALSE(isSecret("passwords"));
  EXPECT_FALSE(isSecret(""));
}

}  // namespace
}  // namespace hopopen::shown_test
