// The decoder refuses every kind of bad frame with a one-line reason and never crashes.
#include <gtest/gtest.h>

#include <string>

#include "talkgate/wamp/codec.h"

namespace talkgate::wamp {
namespace {

// One refused frame. name becomes the test's name, so it must be unique and valid as a gtest name.
struct MalformedCase {
  const char* name;
  std::string bytes;
  const char* reason;  // a fragment the error text must contain
};

// Builds an EVENT whose payload is empty lists nested depth deep; Nested(2) gives [36, 1, 2, {},
// [[]]].
std::string Nested(std::size_t depth) {
  return "[36, 1, 2, {}, " + std::string(depth, '[') + std::string(depth, ']') + "]";
}

class wamp_codec_malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(wamp_codec_malformed, is_refused_with_its_reason) {
  const MalformedCase& c = GetParam();
  // The size limit is lowered to 200 bytes so the last case trips it with a short string; every
  // other case stays well below it.
  DecodeLimits limits;
  limits.maxBytes = 200;
  const DecodeResult decoded = Decode(c.bytes, limits);
  // The offending bytes are printed only when the check fails.
  ASSERT_TRUE(std::holds_alternative<DecodeError>(decoded)) << c.bytes;
  EXPECT_NE(std::get<DecodeError>(decoded).text.find(c.reason), std::string::npos)
      << std::get<DecodeError>(decoded).text;
}

// Cases run from unreadable text through the array shape, the type code, arity, IDs, dictionary
// and list slots, URIs and numbers, to the depth and size limits. The two oversized IDs fail
// differently: 2^53+1 still parses as an integer and fails the range check, while 2^64 does not
// fit an integer and is reported as not an integer ID. \xff is a byte that cannot occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    wamp_bad_frames, wamp_codec_malformed,
    ::testing::Values(
        MalformedCase{"empty_frame", "", "not JSON"},
        MalformedCase{"not_json", "hello", "not JSON"},
        MalformedCase{"truncated_json", "[48, 1, {}", "not JSON"},
        MalformedCase{"invalid_utf8", "[3, {}, \"wamp.\xff\"]", "not JSON"},
        MalformedCase{"object_instead_of_array", R"({"type": 2})", "not a JSON array"},
        MalformedCase{"number_alone", "2", "not a JSON array"},
        MalformedCase{"empty_array", "[]", "empty array"},
        MalformedCase{"type_as_text", R"(["WELCOME", 1, {}])", "must be an integer"},
        MalformedCase{"type_as_fraction", "[2.5, 1, {}]", "must be an integer"},
        MalformedCase{"unknown_type", "[999, 1, {}]", "unknown message type 999"},
        MalformedCase{"negative_type", "[-2, 1, {}]", "unknown message type -2"},
        MalformedCase{"welcome_too_short", "[2, 1]", "WELCOME: 2 elements, expected 3"},
        MalformedCase{"result_too_long", "[50, 1, {}, [], {}, 7]", "RESULT: 6 elements, expected 3 to 5"},
        MalformedCase{"id_zero", "[2, 0, {}]", "(session) must be an ID in [1, 2^53]"},
        MalformedCase{"id_negative", "[2, -5, {}]", "(session) must be an ID in [1, 2^53]"},
        MalformedCase{"id_above_2_53", "[2, 9007199254740993, {}]", "must be an ID in [1, 2^53]"},
        MalformedCase{"id_above_2_64", "[2, 18446744073709551616, {}]", "(session) must be an integer ID"},
        MalformedCase{"id_as_text", R"([2, "1", {}])", "(session) must be an integer ID"},
        MalformedCase{"id_as_fraction", "[33, 1.5, 2]", "(request) must be an integer ID"},
        MalformedCase{"details_as_list", "[2, 1, []]", "(details) must be a dictionary"},
        MalformedCase{"details_null", "[2, 1, null]", "(details) must be a dictionary"},
        MalformedCase{"reason_not_uri", "[3, {}, 42]", "ABORT: element 2 (reason) must be a URI"},
        MalformedCase{"reason_empty", R"([6, {}, ""])", "(reason) must be a URI"},
        MalformedCase{"reason_with_space", R"([6, {}, "wamp close"])", "(reason) must be a URI"},
        MalformedCase{"args_null", "[50, 1, {}, null]", "(arguments) must be a list"},
        MalformedCase{"args_as_object", "[50, 1, {}, {}]", "(arguments) must be a list"},
        MalformedCase{"kwargs_null", "[50, 1, {}, [], null]", "(keyword arguments) must be a dictionary"},
        MalformedCase{"kwargs_as_list", "[36, 1, 2, {}, [], []]", "(keyword arguments) must be a dictionary"},
        MalformedCase{"number_beyond_a_double", R"([50, 1, {}, [{"p": -1e999}]])", "beyond the range of a double"},
        MalformedCase{"error_for_a_non_request", R"([8, 2, 1, {}, "wamp.error.x"])", "(request type) must be the type of a request"},
        MalformedCase{"signature_not_text", "[5, 7, {}]", "(signature) must be a string"},
        MalformedCase{"nested_too_deep", Nested(40), "nested deeper than 32"},
        MalformedCase{"over_the_size_limit", "[50, 1, {}, [\"" + std::string(300, 'x') + "\"]]", "exceeds the limit of 200"}),
    [](const ::testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

// Uses the default limits. Depth 30 passes while Nested(40) was refused as deeper than 32.
TEST(wamp_codec, nesting_up_to_the_limit_is_accepted) {
  EXPECT_TRUE(std::holds_alternative<Message>(Decode(Nested(30))));
}

}  // namespace
}  // namespace talkgate::wamp
