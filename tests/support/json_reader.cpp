#include "support/json_reader.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace ploxen::test {

namespace {

class Reader {
public:
  // Keeps a reference, so the text must outlive the reader.
  explicit Reader(const std::string& text) : text_(text) {}

  JsonValue document() {
    check_utf8();
    JsonValue value = parse_value();
    skip_blanks();
    if (at_ < text_.size())
      fail("text after the value");
    return value;
  }

private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at_));
  }

  // JSON text is UTF-8: every character decodes to a scalar value in its shortest form.
  void check_utf8() {
    for (size_t i = 0; i < text_.size();) {
      const auto lead = static_cast<unsigned char>(text_[i]);
      const int length = lead < 0x80       ? 1
                         : lead >> 5 == 6  ? 2
                         : lead >> 4 == 14 ? 3
                         : lead >> 3 == 30 ? 4
                                           : 0;
      if (length == 0 || i + length > text_.size())
        throw std::runtime_error("JSON: not UTF-8 at offset " + std::to_string(i));
      unsigned code = length == 1 ? lead : lead & (0x7f >> length);
      for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text_[i + k]);
        if (next >> 6 != 2)
          throw std::runtime_error("JSON: not UTF-8 at offset " + std::to_string(i));
        code = code << 6 | (next & 0x3f);
      }
      const unsigned shortest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < shortest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        throw std::runtime_error("JSON: not UTF-8 at offset " + std::to_string(i));
      i += static_cast<size_t>(length);
    }
  }

  void skip_blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
      ++at_;
  }

  // Blanks are skipped even when the character does not match, so the cursor can move although the
  // result is false.
  bool take(char c) {
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void expect(char c) {
    if (!take(c))
      fail(std::string("expected '") + c + "'");
  }

  // Does not look at what follows the word: in "nullx" it takes null, and the caller then fails on
  // the x.
  bool take_word(const char* word) {
    const std::string w(word);
    if (text_.compare(at_, w.size(), w) != 0)
      return false;
    at_ += w.size();
    return true;
  }

  JsonValue parse_value() {
    skip_blanks();
    if (at_ >= text_.size())
      fail("missing value");
    // A null takes the empty branch below and stays as constructed here. Whatever starts like no
    // other kind goes to parse_number, which rejects it if it is not a number.
    JsonValue value;
    const char c = text_[at_];
    if (c == '{') {
      parse_object(value);
    } else if (c == '[') {
      parse_array(value);
    } else if (c == '"') {
      value.kind = JsonValue::Kind::string;
      value.text = parse_string();
    } else if (take_word("null")) {
    } else if (take_word("true")) {
      value.kind = JsonValue::Kind::boolean;
      value.flag = true;
    } else if (take_word("false")) {
      value.kind = JsonValue::Kind::boolean;
    } else {
      value.kind = JsonValue::Kind::number;
      value.number = parse_number();
    }
    return value;
  }

  // A key and its value sit at the same index of keys and values, which operator[] relies on.
  // After a comma another key is required, so a trailing comma fails.
  void parse_object(JsonValue& value) {
    value.kind = JsonValue::Kind::object;
    expect('{');
    if (take('}'))
      return;
    do {
      skip_blanks();
      std::string key = parse_string();
      // Lookup returns the first match, so a repeated key would hide its later value; it is
      // refused instead.
      for (const std::string& seen : value.keys)
        if (seen == key)
          fail("repeated key " + key);
      expect(':');
      value.keys.push_back(std::move(key));
      value.values.push_back(parse_value());
    } while (take(','));
    expect('}');
  }

  void parse_array(JsonValue& value) {
    value.kind = JsonValue::Kind::array;
    expect('[');
    if (take(']'))
      return;
    // In "[1,]" the value parser meets the bracket after the comma and fails with "bad number".
    do
      value.items.push_back(parse_value());
    while (take(','));
    expect(']');
  }

  std::string parse_string() {
    if (at_ >= text_.size() || text_[at_] != '"')
      fail("expected a string");
    ++at_;
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (static_cast<unsigned char>(c) < 0x20)
        fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size())
        fail("unfinished escape");
      c = text_[at_++];
      switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u':
        parse_unicode_escape(out);
        break;
      default:
        fail("bad escape");
      }
    }
    if (at_ >= text_.size())
      fail("unfinished string");
    ++at_;
    return out;
  }

  unsigned hex4() {
    if (at_ + 4 > text_.size())
      fail("short \\u escape");
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0)
        fail("bad \\u escape");
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return code;
  }

  // A code point in UTF-8, a pair of surrogates as the character they make, and a lone
  // U+DC80..U+DCFF as the byte it escapes, as the reports' readers are told to undo it.
  void parse_unicode_escape(std::string& out) {
    unsigned code = hex4();
    if (code >= 0xdc80 && code <= 0xdcff) {
      out += static_cast<char>(code & 0xff);
      return;
    }
    if (code >= 0xd800 && code <= 0xdbff) {
      if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u')
        fail("lone high surrogate");
      at_ += 2;
      const unsigned low = hex4();
      if (low < 0xdc00 || low > 0xdfff)
        fail("high surrogate without its low one");
      code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
    } else if (code >= 0xdc00 && code <= 0xdfff) {
      fail("lone low surrogate outside the byte escapes");
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xc0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xe0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (code & 0x3f));
    }
  }

  // The JSON number grammar exactly: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  double parse_number() {
    const size_t start = at_;
    auto digits = [&] {
      const size_t first = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
        ++at_;
      return at_ - first;
    };
    if (at_ < text_.size() && text_[at_] == '-')
      ++at_;
    const size_t int_start = at_;
    const size_t int_digits = digits();
    // A lone "0" passes, but "012" has three digits starting with 0 and fails, as does a "-" with
    // no digit after it.
    if (int_digits == 0 || (int_digits > 1 && text_[int_start] == '0'))
      fail("bad number");
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (digits() == 0)
        fail("bad fraction");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
        ++at_;
      if (digits() == 0)
        fail("bad exponent");
    }
    // strtod alone would also accept forms such as "inf" or hexadecimal, so it gets only the
    // stretch checked above: "-1.5e2," stops at the comma and gives -150.
    return std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
  }

  const std::string& text_;
  size_t at_ = 0;
};

} // namespace

// A value that was not parsed as an object has no keys, so asking it for a member throws too.
const JsonValue& JsonValue::operator[](const std::string& key) const {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key)
      return values[i];
  throw std::runtime_error("JSON: no member " + key);
}

// The value counts, not the spelling: 3.0 and 3e2 give 3 and 300, while 3.5 throws.
long long JsonValue::integer() const {
  if (kind != Kind::number || std::floor(number) != number)
    throw std::runtime_error("JSON: not an integer");
  return static_cast<long long>(number);
}

// One item that is not an integer makes the whole call throw; a value without items gives an empty
// vector.
std::vector<int> JsonValue::counts() const {
  std::vector<int> out;
  for (const JsonValue& item : items)
    out.push_back(static_cast<int>(item.integer()));
  return out;
}

// The temporary reader lives until the end of this expression, and the result holds its own
// strings, so it does not depend on text afterwards.
JsonValue parse_json(const std::string& text) {
  return Reader(text).document();
}

} // namespace ploxen::test
