// WAMP v2 JSON codec: messages to text frames and back.
//
// Decode takes the raw bytes of one frame, as received from the network, and either
// returns the message or says in one line why the bytes are not a WAMP message: not
// JSON (or not UTF-8), not an array, nested deeper than the limit, larger than the
// limit, unknown message type, wrong number of elements, an element of the wrong type,
// or an ID outside [1, 2^53]. It never throws and never trusts its input, so it is the
// entry point for fuzzing as well.
//
// Free functions without state: safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include <boost/json/array.hpp>

#include "talkgate/wamp/messages.h"

namespace talkgate::wamp {

struct DecodeLimits {
  std::size_t maxBytes = 4 * 1024 * 1024;
  std::size_t maxDepth = 32;
};

struct DecodeError {
  std::string text;
};

using DecodeResult = std::variant<Message, DecodeError>;

DecodeResult Decode(std::string_view bytes, const DecodeLimits& limits = {}) noexcept;

boost::json::array ToJson(const Message& message);
// The JSON text of a message, ready for a text frame.
std::string Encode(const Message& message);

}  // namespace talkgate::wamp
