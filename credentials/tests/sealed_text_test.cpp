#include <gtest/gtest.h>

#include "talkgate/sealed_text.h"

namespace talkgate::Utilities {
namespace {

TEST(credentials_sealed_text, encoding_is_upper_case_hex_high_half_first) {
  EXPECT_EQ(encode_sealed_text(Bytes{0x00, 0x0F, 0xA5, 0xFF, 0x10}), "000FA5FF10");
  EXPECT_EQ(encode_sealed_text(Bytes{}), "");
}

struct DecodeCase {
  std::u16string sealed;
  Bytes cipher;
};

TEST(credentials_sealed_text, decoding_follows_the_translator_rule_without_validation) {
  const DecodeCase cases[] = {
      {u"00FFA5", {0x00, 0xFF, 0xA5}},
      {u"ABC", {0xAB}},                     // a single last digit is dropped
      {u"ff", {0x1F}},                      // lower case: 'f' counts 102 - 55 = 47
      {u"viviz", {0x22, 0x22}},             // the default of a missing value
      {u"\u01410", {0xA0}},                 // only the low 8 bits: U+0141 reads as 'A'
      {u"\u00C10", {0x10}},                 // 0xC1 is negative as signed 8 bits: -63 - 48
      {u"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_sealed_text(c.sealed), c.cipher) << encode_sealed_text(c.cipher);
}

}  // namespace
}  // namespace talkgate::Utilities
