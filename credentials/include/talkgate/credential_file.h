// The credential file that Credseal writes and the translator reads: 8-bit text, CR LF
// line ends, one section with the sealed user name and password.
#pragma once

#include <string_view>

namespace talkgate {

// The same file under the two spellings the writer and the reader use.
inline constexpr std::string_view kCredentialFolder = "C:\\ProgramData\\Vrt\\Quillon\\";
inline constexpr std::string_view kCredentialFileName = "TalkgateConfig.ini";
inline constexpr char16_t kCredentialFilePath[] = u"C:/ProgramData/Vrt/Quillon/TalkgateConfig.ini";

inline constexpr char16_t kCredentialSection[] = u"WAMP_UserCredentials";
inline constexpr char16_t kUserNameKey[] = u"Username";
inline constexpr char16_t kPasswordKey[] = u"Password";
// Read in place of a missing value; it never decrypts, so the credential becomes empty.
inline constexpr char16_t kMissingValueDefault[] = u"viviz";

}  // namespace talkgate
