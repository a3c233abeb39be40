/*
 * Turns assembler text into a big-endian program image in two passes. parseLine walks the source
 * once, appending items to the entry or code section while the shared Assembler gathers
 * procedures, labels, identifiers and static strings. Operands that name something stay as a Ref,
 * so a line may refer to a label or procedure defined further down. Once the last line is read,
 * the size of the tables fixes where the code begins; emit and resolve then turn the items into
 * bytes in file order. Identifiers must be interned before that point, because a later one would
 * shift the code.
 */
#include "tools/asm/asm.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace vlasm {

namespace {

struct Mnemonic {
  const char* name;
  uint16_t word;
};

// Every core opcode by name.
const Mnemonic kOpcodeNames[] = {
    {"nop", 0x8000},
    {"push_tagged", 0x8001},  // a literal with the tag 0x8001 itself: use pushraw
    {"critical_start", 0x8002},
    {"critical_done", 0x8003},
    {"jmp", 0x8004},
    {"call", 0x8005},
    {"call_at", 0x8006},
    {"call_condition", 0x8007},
    {"callstart", 0x8008},
    {"exec", 0x8009},
    {"spawn", 0x800A},
    {"fork", 0x800B},
    {"a_to_d", 0x800C},
    {"d_to_a", 0x800D},
    {"exit_prog", 0x800E},
    {"detach", 0x800F},
    {"exit", 0x8010},
    {"stop", 0x8011},
    {"fetch_global", 0x8012},
    {"store_global", 0x8013},
    {"fetch_external", 0x8014},
    {"store_external", 0x8015},
    {"export_var", 0x8016},
    {"export_proc", 0x8017},
    {"swap", 0x8018},
    {"swapa", 0x8019},
    {"pop", 0x801A},
    {"dup", 0x801B},
    {"pop_return", 0x801C},
    {"pop_exit", 0x801D},
    {"pop_address", 0x801E},
    {"pop_flags", 0x801F},
    {"pop_flags_return", 0x8020},
    {"pop_flags_exit", 0x8021},
    {"pop_flags_return_extern", 0x8022},
    {"pop_flags_exit_extern", 0x8023},
    {"pop_flags_return_val_extern", 0x8024},
    {"pop_flags_return_val_exit", 0x8025},
    {"pop_flags_return_val_exit_extern", 0x8026},
    {"check_arg_count", 0x8027},
    {"lookup_string_proc", 0x8028},
    {"pop_base", 0x8029},
    {"pop_to_base", 0x802A},
    {"push_base", 0x802B},
    {"set_global", 0x802C},
    {"fetch_proc_address", 0x802D},
    {"dump", 0x802E},
    {"if", 0x802F},
    {"while", 0x8030},
    {"store", 0x8031},
    {"fetch", 0x8032},
    {"equal", 0x8033},
    {"not_equal", 0x8034},
    {"less_equal", 0x8035},
    {"greater_equal", 0x8036},
    {"less", 0x8037},
    {"greater", 0x8038},
    {"add", 0x8039},
    {"sub", 0x803A},
    {"mul", 0x803B},
    {"div", 0x803C},
    {"mod", 0x803D},
    {"and", 0x803E},
    {"or", 0x803F},
    {"bwand", 0x8040},
    {"bwor", 0x8041},
    {"bwxor", 0x8042},
    {"bwnot", 0x8043},
    {"floor", 0x8044},
    {"not", 0x8045},
    {"negate", 0x8046},
    {"wait", 0x8047},
    {"cancel", 0x8048},
    {"cancelall", 0x8049},
    {"startcritical", 0x804A},
    {"endcritical", 0x804B},
};

constexpr uint16_t kTagInt = 0xC001;
constexpr uint16_t kTagFloat = 0xA001;
constexpr uint16_t kTagString = 0x9001;
// Assemble refuses entry code longer than this and pads shorter code up to it, because the return
// stubs must start at offset 20.
constexpr size_t kEntrySize = 20;

// A value that may be known only after layout.
struct Ref {
  // Number carries a finished value in number; Label, Proc and Ident carry a name that resolve
  // looks up at emission.
  enum Kind { Number, Label, Proc, Ident, String } kind = Number;
  uint32_t number = 0;
  std::string name;
};

// One piece of output whose size is fixed at parsing even when its value is not: 2 bytes for Word,
// 4 for Long, 6 for Push (tag, then value). That is what makes label offsets known in the first
// pass.
struct Item {
  enum Kind { Word, Long, Push } kind;
  uint16_t word = 0;  // Word: the word; Push: the tag
  Ref ref;
  // Copied back into Assembler::line by emit, so an unknown name is reported where it was used.
  int line = 0;
};

struct Proc {
  std::string name;
  uint32_t flags = 0;
  uint32_t args = 0;
  uint32_t time = 0;
  std::optional<Ref> cond;
  // When unset, assemble falls back to a label with the procedure's name, then to 0 if the
  // procedure is imported.
  std::optional<Ref> body;
  int line = 0;
};

struct Section {
  std::vector<Item> items;
  // Bytes taken by the items so far, which is also the section offset of whatever comes next.
  size_t size = 0;
};

struct Assembler {
  std::vector<Proc> procs;
  // Position in procs, which is both the order of the table in the file and the value of an &name
  // operand.
  std::map<std::string, size_t> procIndex;
  std::string identBlock;
  // Offsets count from the length word in front of the block, so the first name is at 4.
  std::map<std::string, uint32_t> idents;
  std::string stringBlock;
  // Unlike identifiers, offsets count from the first text byte after the length word, so the first
  // string is at 0.
  std::map<std::string, uint32_t> strings;
  Section entry, code;
  // Set by the directive itself, so an .entry with no code after it still suppresses the default
  // entry and yields 20 bytes of no-ops.
  bool hasEntry = false;
  // label -> (in entry section, offset)
  std::map<std::string, std::pair<bool, size_t>> labels;
  std::string error;
  int line = 0;

  // Keeps the first message, so a caller that fails again on the way out cannot replace the more
  // precise one. Returns false so that a parser can report and leave in one statement.
  bool fail(const std::string& message) {
    if (error.empty()) error = "line " + std::to_string(line) + ": " + message;
    return false;
  }

  // Interns a name: a repeated one gets its earlier offset and adds no bytes. After "main" at 4,
  // the next new name is at 9, since "main" and its terminator take five bytes.
  uint32_t ident(const std::string& name) {
    auto it = idents.find(name);
    if (it != idents.end()) return it->second;
    uint32_t offset = uint32_t(4 + identBlock.size());
    identBlock += name;
    identBlock += '\0';
    idents[name] = offset;
    return offset;
  }

  uint32_t staticString(const std::string& text) {
    auto it = strings.find(text);
    if (it != strings.end()) return it->second;
    uint32_t offset = uint32_t(stringBlock.size());
    stringBlock += text;
    stringBlock += '\0';
    strings[text] = offset;
    return offset;
  }
};

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Splits a line into tokens; a quoted string is one token (kept with its quotes).
bool tokenize(Assembler& a, std::string_view text, std::vector<std::string>& tokens) {
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // A '#' starts a comment only where a token could begin; inside a word it is kept, while ';'
    // also ends the word.
    if (c == ';' || c == '#') break;
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      ++i;
      continue;
    }
    if (c == '"') {
      size_t j = i + 1;
      // A backslash skips the character after it, so \" does not close the string. Escapes are
      // decoded later, by unquote.
      while (j < text.size() && text[j] != '"')
        j += (text[j] == '\\' && j + 1 < text.size()) ? 2 : 1;
      if (j >= text.size()) return a.fail("unterminated string");
      tokens.emplace_back(text.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) &&
           text[j] != ',' && text[j] != ';' && text[j] != '"')
      ++j;
    tokens.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return true;
}

bool unquote(Assembler& a, const std::string& token, std::string& out) {
  if (token.size() < 2 || token.front() != '"' || token.back() != '"')
    return a.fail("expected a quoted string");
  out.clear();
  // Stops before the closing quote, which is the last character of the token.
  for (size_t i = 1; i + 1 < token.size(); ++i) {
    char c = token[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // The backslash would have the closing quote as its partner, so there is no escape character
    // left inside the string.
    if (i + 2 >= token.size()) return a.fail("bad escape");
    char e = token[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'x': {
        // Both digits must lie before the closing quote. For the token "\x41", six characters
        // long, i is 2 at the x and i + 3 is 5, which just fits.
        if (i + 3 > token.size() - 1) return a.fail("bad \\x escape");
        std::string hex = token.substr(i + 1, 2);
        char* end = nullptr;
        long v = std::strtol(hex.c_str(), &end, 16);
        // Zero is refused because strings in the block end at a zero byte, and one inside would
        // cut the text short.
        if (end != hex.c_str() + 2 || v == 0) return a.fail("bad \\x escape");
        out += char(v);
        i += 2;
        break;
      }
      default:
        return a.fail(std::string("unknown escape \\") + e);
    }
  }
  return true;
}

// Base 0 lets strtoll read the prefix: 0x1F is 31 and 010 is octal 8. The range covers both signed
// and unsigned 32-bit values, so -1 and 0xFFFFFFFF are both accepted and become the same word.
std::optional<int64_t> parseInt(const std::string& s) {
  if (s.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 0);
  // The whole token must be used up, so "12ab" is not a number.
  if (errno != 0 || end != s.c_str() + s.size()) return std::nullopt;
  if (v < INT32_MIN || v > int64_t(UINT32_MAX)) return std::nullopt;
  return v;
}

bool looksFloat(const std::string& s) {
  // Hexadecimal digits include 'e', so 0x1E would otherwise be taken for a float with an exponent.
  if (s.size() > 1 && (s.rfind("0x", 0) == 0 || s.rfind("-0x", 0) == 0)) return false;
  // The first character must suit a number, which keeps names such as "$a.e" as references. An
  // empty string finds nothing here, so s[0] is not read.
  return s.find_first_of(".eE") != std::string::npos &&
         (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '+' ||
          s[0] == '.');
}

bool parseFloat(const std::string& s, uint32_t& bits) {
  errno = 0;
  char* end = nullptr;
  float f = std::strtof(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size()) return false;
  // The bit pattern is copied unchanged: 1.5 gives 0x3FC00000, and -0.0 keeps its sign bit as
  // 0x80000000.
  std::memcpy(&bits, &f, 4);
  return true;
}

// A number, or a reference to a label, procedure or identifier.
bool parseRef(Assembler& a, const std::string& token, Ref& ref, bool labelsBare) {
  if (token.empty()) return a.fail("missing operand");
  if (token[0] == '@' || token[0] == '&' || token[0] == '$') {
    std::string name = token.substr(1);
    if (name.empty()) return a.fail("missing name after " + token.substr(0, 1));
    ref.kind = token[0] == '@' ? Ref::Label : token[0] == '&' ? Ref::Proc : Ref::Ident;
    ref.name = name;
    // Interned at once, since the size of the identifier block goes into the address of the code.
    if (ref.kind == Ref::Ident) a.ident(name);
    return true;
  }
  if (auto v = parseInt(token)) {
    ref.kind = Ref::Number;
    ref.number = uint32_t(*v);
    return true;
  }
  if (labelsBare && isNameChar(token[0])) {
    ref.kind = Ref::Label;
    ref.name = token;
    return true;
  }
  return a.fail("bad operand '" + token + "'");
}

bool parseProc(Assembler& a, const std::vector<std::string>& t) {
  if (t.size() < 2) return a.fail(".proc needs a name");
  Proc p;
  p.name = t[1];
  p.line = a.line;
  if (a.procIndex.count(p.name)) return a.fail("procedure '" + p.name + "' declared twice");
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string& w = t[i];
    size_t eq = w.find('=');
    std::string key = eq == std::string::npos ? w : w.substr(0, eq);
    // An attribute without '=' gets an empty value, which parseInt and parseRef both refuse, so a
    // bare "args" or "cond" is an error.
    std::string value = eq == std::string::npos ? std::string() : w.substr(eq + 1);
    if (key == "timed") {
      p.flags |= 0x01;
    } else if (key == "conditional") {
      p.flags |= 0x02;
    } else if (key == "imported") {
      p.flags |= 0x04;
    } else if (key == "critical") {
      p.flags |= 0x10;
    } else if (key == "flags" || key == "args" || key == "time") {
      // The number is ORed into its field, so flags combine with the words in any order: "critical
      // flags=1" gives 0x11.
      auto v = parseInt(value);
      if (!v) return a.fail("bad number in '" + w + "'");
      (key == "flags" ? p.flags : key == "args" ? p.args : p.time) |= uint32_t(*v);
    } else if (key == "cond" || key == "body") {
      Ref r;
      if (!parseRef(a, value, r, true)) return false;
      (key == "cond" ? p.cond : p.body) = r;
    } else {
      return a.fail("unknown procedure attribute '" + w + "'");
    }
  }
  a.ident(p.name);
  // The index is taken before the push, so the first procedure is number 0.
  a.procIndex[p.name] = a.procs.size();
  a.procs.push_back(std::move(p));
  return true;
}

// These sizes must match what emit writes for the same kind, or later labels point to the wrong
// place. After "push 5" and "add" the size is 6 + 2, so a label that follows is at 8.
void addItem(Section& s, Item item) {
  s.size += item.kind == Item::Word ? 2 : item.kind == Item::Long ? 4 : 6;
  s.items.push_back(std::move(item));
}

bool parsePush(Assembler& a, Section& s, const std::vector<std::string>& t) {
  if (t.size() != 2) return a.fail("push takes one operand");
  const std::string& op = t[1];
  Item item{Item::Push, 0, Ref{}, 0};
  item.line = a.line;
  if (op[0] == '"') {
    std::string text;
    if (!unquote(a, op, text)) return false;
    item.word = kTagString;
    // The offset within the string block is final as soon as the text is interned, so nothing is
    // left to resolve.
    item.ref.kind = Ref::Number;
    item.ref.number = a.staticString(text);
  } else if (looksFloat(op)) {
    // Floats are tried before parseRef, which would reject "1.5" as a bad operand.
    item.word = kTagFloat;
    if (!parseFloat(op, item.ref.number)) return a.fail("bad float '" + op + "'");
  } else {
    item.word = kTagInt;
    if (!parseRef(a, op, item.ref, false)) return false;
  }
  addItem(s, std::move(item));
  return true;
}

// The section pointer is passed by reference, so that .entry and .code stay in force for the lines
// that follow.
bool parseLine(Assembler& a, std::string_view text, Section*& section) {
  std::vector<std::string> t;
  if (!tokenize(a, text, t)) return false;
  // Leading labels.
  while (!t.empty() && t[0].size() > 1 && t[0].back() == ':') {
    std::string name = t[0].substr(0, t[0].size() - 1);
    if (a.labels.count(name)) return a.fail("label '" + name + "' defined twice");
    // The offset is relative to the section, as the base of the code is not known yet. A label in
    // front of .entry or .code on the same line belongs to the section in use before the switch.
    a.labels[name] = {section == &a.entry, section->size};
    t.erase(t.begin());
  }
  if (t.empty()) return true;
  const std::string& head = t[0];
  if (head == ".proc") return parseProc(a, t);
  if (head == ".entry") {
    if (t.size() != 1) return a.fail(".entry takes nothing");
    a.hasEntry = true;
    section = &a.entry;
    return true;
  }
  if (head == ".code") {
    if (t.size() != 1) return a.fail(".code takes nothing");
    section = &a.code;
    return true;
  }
  if (head == ".ident") {
    if (t.size() != 2) return a.fail(".ident takes a name");
    a.ident(t[1]);
    return true;
  }
  if (head == ".string") {
    std::string s;
    // If unquote has already reported a bad escape, its message stands, because fail keeps the
    // first.
    if (t.size() != 2 || !unquote(a, t[1], s)) return a.fail(".string takes a quoted text");
    a.staticString(s);
    return true;
  }
  if (head == ".word" || head == ".long" || head == "op") {
    if (t.size() != 2) return a.fail(head + " takes one value");
    Item item{head == ".long" ? Item::Long : Item::Word, 0, Ref{}, 0};
    item.line = a.line;
    if (!parseRef(a, t[1], item.ref, false)) return false;
    if (item.kind == Item::Word) {
      // A word must be known now; a name is refused even if it is defined. Negative numbers fail
      // too: -1 was stored as 0xFFFFFFFF.
      if (item.ref.kind != Ref::Number || item.ref.number > 0xFFFF)
        return a.fail("a word must be 0..0xFFFF");
      item.word = uint16_t(item.ref.number);
    }
    addItem(*section, std::move(item));
    return true;
  }
  if (head == "push") return parsePush(a, *section, t);
  if (head == "pushraw") {
    if (t.size() != 3) return a.fail("pushraw takes a tag and a value");
    auto tag = parseInt(t[1]);
    if (!tag || *tag < 0 || *tag > 0xFFFF) return a.fail("bad tag '" + t[1] + "'");
    Item item{Item::Push, 0, Ref{}, 0};
    item.line = a.line;
    item.word = uint16_t(*tag);
    if (looksFloat(t[2])) {
      if (!parseFloat(t[2], item.ref.number)) return a.fail("bad float '" + t[2] + "'");
    } else if (!parseRef(a, t[2], item.ref, false)) {
      return false;
    }
    addItem(*section, std::move(item));
    return true;
  }
  uint16_t word = opcode_of(head);
  // 0 can mean "not found" because the opcode table starts at 0x8000.
  if (word == 0) return a.fail("unknown instruction '" + head + "'");
  if (t.size() != 1) return a.fail("'" + head + "' takes no operand");
  Item item{Item::Word, 0, Ref{}, 0};
  item.line = a.line;
  item.word = word;
  addItem(*section, std::move(item));
  return true;
}

void putBe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
void putBe32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// codeBase is the file offset of the first byte of the code section. Entry code starts at 0 and
// needs no base.
struct Layout {
  size_t codeBase;
};

// Sets value for a reference once the layout is fixed. On failure value is untouched and the
// message carries a.line, so callers set the line first.
bool resolve(Assembler& a, const Ref& r, const Layout& layout, uint32_t& value) {
  switch (r.kind) {
    case Ref::Number:
    case Ref::String:
      value = r.number;
      return true;
    case Ref::Label: {
      auto it = a.labels.find(r.name);
      if (it == a.labels.end()) return a.fail("unknown label '" + r.name + "'");
      // Entry labels are already file offsets; code labels need the base. With a base of 83, a
      // code label at 8 resolves to 91.
      value = uint32_t(it->second.first ? it->second.second : layout.codeBase + it->second.second);
      return true;
    }
    case Ref::Proc: {
      auto it = a.procIndex.find(r.name);
      if (it == a.procIndex.end()) return a.fail("unknown procedure '" + r.name + "'");
      value = uint32_t(it->second);
      return true;
    }
    case Ref::Ident:
      // The name was interned during parsing, so this finds it and does not grow the block after
      // the layout.
      value = a.ident(r.name);
      return true;
  }
  return false;
}

bool emit(Assembler& a, const Section& s, const Layout& layout, std::vector<uint8_t>& out) {
  for (const Item& item : s.items) {
    a.line = item.line;
    uint32_t value = 0;
    switch (item.kind) {
      case Item::Word:
        putBe16(out, item.word);
        break;
      case Item::Long:
        if (!resolve(a, item.ref, layout, value)) return false;
        putBe32(out, value);
        break;
      case Item::Push:
        if (!resolve(a, item.ref, layout, value)) return false;
        putBe16(out, item.word);
        putBe32(out, value);
        break;
    }
  }
  return true;
}

}  // namespace

// The comparison is exact, including case.
uint16_t opcode_of(std::string_view mnemonic) {
  for (const Mnemonic& m : kOpcodeNames) {
    if (mnemonic == m.name) return m.word;
  }
  return 0;
}

// out receives the bytes only on success; after a failure it is empty.
bool assemble(std::string_view source, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  error.clear();
  Assembler a;
  Section* section = &a.code;
  size_t start = 0;
  // The <= gives one last pass with an empty line when the source is empty or ends in a newline.
  // The loop ends because start then becomes size + 1.
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    ++a.line;
    std::string_view text = source.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!parseLine(a, text, section)) {
      error = a.error;
      return false;
    }
    start = end + 1;
  }

  if (!a.hasEntry) {
    Item item{Item::Word, 0, Ref{}, 0};
    // This has to wait for the last line, since "start" may be defined anywhere. The default is a
    // 6-byte push and a 2-byte jmp, or a 2-byte exit.
    if (a.labels.count("start")) {
      Item push{Item::Push, 0, Ref{}, 0};
      push.word = kTagInt;
      push.ref.kind = Ref::Label;
      push.ref.name = "start";
      addItem(a.entry, push);
      item.word = 0x8004;
    } else {
      item.word = 0x8010;
    }
    addItem(a.entry, item);
  }
  a.line = 0;
  // Checked before anything is written, because longer entry code would push the stubs and tables
  // off their offsets.
  if (a.entry.size > kEntrySize) {
    error = "line 0: the entry code is longer than 20 bytes";
    return false;
  }

  // Procedure references in .proc attributes may name identifiers; settle
  // every identifier before the layout is fixed.
  for (const Proc& p : a.procs) {
    if (p.cond && p.cond->kind == Ref::Ident) a.ident(p.cond->name);
    if (p.body && p.body->kind == Ref::Ident) a.ident(p.body->name);
  }
  for (const Section* s : {&a.entry, &a.code}) {
    for (const Item& item : s->items) {
      if (item.ref.kind == Ref::Ident) a.ident(item.ref.name);
    }
  }

  Layout layout;
  // The 54 fixed bytes are 20 of entry code, 22 of stubs and three 4-byte words: the procedure
  // count and the two block lengths. A table entry is six 4-byte words. One procedure "main" and
  // no strings gives 54 + 24 + 5 = 83.
  layout.codeBase = 54 + 24 * a.procs.size() + a.identBlock.size() + a.stringBlock.size();

  std::vector<uint8_t> bytes;
  if (!emit(a, a.entry, layout, bytes)) {
    error = a.error;
    return false;
  }
  while (bytes.size() < kEntrySize) putBe16(bytes, 0x8000);
  // Eleven words fill offsets 20 to 41; the no-ops between them put 0x8021 at 24, 0x8022 at 28 and
  // 0x8023 at 32. Items have even sizes, so the padding above ends exactly at 20.
  const uint16_t stubs[11] = {0x8020, 0x8000, 0x8021, 0x8000, 0x8022, 0x8000,
                              0x8023, 0x8000, 0x8024, 0x8025, 0x8026};
  for (uint16_t w : stubs) putBe16(bytes, w);
  putBe32(bytes, uint32_t(a.procs.size()));
  for (const Proc& p : a.procs) {
    a.line = p.line;
    uint32_t body = 0, cond = 0;
    if (p.body) {
      // Leaving the loop is enough on failure: a.error is set and is tested after it.
      if (!resolve(a, *p.body, layout, body)) break;
    } else if (a.labels.count(p.name)) {
      Ref r;
      r.kind = Ref::Label;
      r.name = p.name;
      // The result can be ignored, as the label was just found.
      resolve(a, r, layout, body);
    } else if (!(p.flags & 0x04)) {
      a.fail("procedure '" + p.name + "' has no label of its name and no body=");
      break;
    }
    if (p.cond && !resolve(a, *p.cond, layout, cond)) break;
    // The order of these six words is the file format and differs from the order of the fields in
    // Proc. parseProc interned the name, so this lookup adds no entry.
    putBe32(bytes, a.idents[p.name]);
    putBe32(bytes, p.flags);
    putBe32(bytes, p.time);
    putBe32(bytes, cond);
    putBe32(bytes, body);
    putBe32(bytes, p.args);
  }
  if (!a.error.empty()) {
    error = a.error;
    return false;
  }
  putBe32(bytes, uint32_t(a.identBlock.size()));
  bytes.insert(bytes.end(), a.identBlock.begin(), a.identBlock.end());
  putBe32(bytes, uint32_t(a.stringBlock.size()));
  bytes.insert(bytes.end(), a.stringBlock.begin(), a.stringBlock.end());
  // Code labels were computed from codeBase, so the tables must end exactly there; a change to
  // what is written above must also be made in the formula.
  if (bytes.size() != layout.codeBase) {
    error = "line 0: internal layout error";
    return false;
  }
  if (!emit(a, a.code, layout, bytes)) {
    error = a.error;
    return false;
  }
  out = std::move(bytes);
  return true;
}

}  // namespace vlasm
