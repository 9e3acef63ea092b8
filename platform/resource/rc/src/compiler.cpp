// The resource script parser: statements to binary resources in a container.

#include <map>
#include <set>

#include "base/bytes.h"
#include "base/codepage.h"
#include "lexer.h"
#include "resource/container.h"
#include "resource/templates.h"
#include "resource/version.h"

namespace qv::rc {

using resource::ResourceId;
using Kind = Token::Kind;

namespace {

// Numbers of the Windows resource types. An icon or cursor file yields two of them: its images go
// out under kRtIcon or kRtCursor, and the directory the script's name refers to under the matching
// group type.
constexpr uint16_t kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6,
                   kRtAccelerator = 9, kRtGroupCursor = 12, kRtGroupIcon = 14;
// Window style bits added as defaults. A PUSHBUTTON, for example, starts from kWsChild |
// kWsVisible | kWsTabStop = 0x50010000 before its own style list is read.
constexpr uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsTabStop = 0x00010000, kWsGroup = 0x00020000,
                   kWsBorder = 0x00800000, kWsCaption = 0x00C00000, kWsPopup = 0x80000000, kWsSysMenu = 0x00080000;
// Counted in cp1252 characters, before the conversion to UTF-16.
constexpr size_t kMaxStringLength = 4097;

// Takes a copy, so the token keeps the script's spelling for messages. The cast to unsigned char
// matters where char is signed: a letter above 0x7F would otherwise reach cp1252_upper as a
// negative number.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(cp1252_upper(static_cast<unsigned char>(c)));
  return s;
}

// Reads a script by recursive descent with one token of lookahead: statement() picks a parser by
// keyword, the parser fills a template structure, and add() puts its serialized bytes into m_out.
// Strings take another path, since they are gathered in m_strings and written by emit_strings()
// once the script has ended. The current language and the icon and cursor counters are shared by
// the whole script. An error goes through m_lex.fail, which the parsers rely on not to return. An
// object serves for a single run().
class Compiler {
 public:
  Compiler(std::string_view text, const std::filesystem::path& path, const Options& options)
      : m_lex(text, path, options) {}

  // emit_strings() has to wait for the last statement, because a later STRINGTABLE may still add
  // strings to a block of 16 that an earlier one began. It must also come before finish(), or the
  // strings would be missing from the blob.
  std::vector<uint8_t> run() {
    while (m_lex.peek().kind != Kind::End) statement();
    emit_strings();
    return m_out.finish();
  }

 private:
  // ------------------------------------------------------------ helpers

  bool is_word(const Token& t, std::string_view w) const { return t.kind == Kind::Ident && upper(t.text) == w; }
  // The kind is tested first, so the string "{" is not taken for the brace, and text[0] is read
  // only for punctuation.
  bool is_punct(const Token& t, char c) const { return t.kind == Kind::Punct && t.text[0] == c; }
  bool accept_punct(char c) {
    if (!is_punct(m_lex.peek(), c)) return false;
    m_lex.next();
    return true;
  }
  // `w` must be given in upper case, as the token is folded before the comparison. Without a match
  // nothing is consumed, which lets callers try one keyword after another.
  bool accept_word(std::string_view w) {
    if (!is_word(m_lex.peek(), w)) return false;
    m_lex.next();
    return true;
  }
  // The error is placed at the token that stands where the character was due; that token has not
  // been consumed.
  void expect_punct(char c) {
    if (!accept_punct(c)) m_lex.fail(m_lex.peek(), std::string("expected '") + c + "'" + found());
  }
  // The tail of an "expected ..." message, with its leading space. It describes the lookahead, so
  // call it before anything else is consumed. A number appears by its value, not as the script
  // spelled it.
  std::string found() {
    const Token& t = m_lex.peek();
    switch (t.kind) {
      case Kind::End: return " before the end of the file";
      case Kind::String: return " before \"" + t.text + "\"";
      case Kind::Number: return " before " + std::to_string(t.value);
      default: return " before '" + t.text + "'";
    }
  }
  void comma() { expect_punct(','); }
  // Braces and BEGIN/END are interchangeable, and the opening form is not remembered: a block
  // opened with BEGIN may close with '}'.
  void begin_block() {
    if (!accept_punct('{') && !accept_word("BEGIN")) m_lex.fail(m_lex.peek(), "expected BEGIN" + found());
  }
  // Consumes the closing token when it is there. It is false at the end of the file too, so a loop
  // on it must test for Kind::End itself or it would not stop.
  bool end_block() { return accept_punct('}') || accept_word("END"); }
  bool at_block_end() { return is_punct(m_lex.peek(), '}') || is_word(m_lex.peek(), "END"); }
  // Takes the token before checking it, so the error points at the offending token itself.
  Token string_token(const char* what) {
    Token t = m_lex.next();
    if (t.kind != Kind::String) m_lex.fail(t, std::string("expected ") + what);
    return t;
  }
  // A text the templates store NUL-terminated: a NUL written inside it
  // ("\0") would end it there, and the rest would read as what follows it.
  void refuse_nul(const Token& t, const char* what) {
    if (t.text.find('\0') != std::string::npos) m_lex.fail(t, std::string(what) + " cannot hold a NUL character");
  }
  Token terminated_string(const char* what) {
    Token t = string_token(what);
    refuse_nul(t, what);
    return t;
  }
  bool starts_expr(const Token& t) const {
    return t.kind == Kind::Number || (t.kind == Kind::Ident && builtin_constant(t.text)) || is_punct(t, '(') ||
           is_punct(t, '-') || is_punct(t, '~');
  }

  // Numbers, defined names and constants with +, -, |, &, ~ and parentheses,
  // left to right.
  uint32_t primary() {
    // A copy, because the recursive calls below move the lexer on while `t` is still needed for
    // messages.
    Token t = m_lex.next();
    if (t.kind == Kind::Number) return t.value;
    if (t.kind == Kind::Ident) {
      if (auto v = builtin_constant(t.text)) return *v;
      m_lex.fail(t, "undefined name " + t.text);
    }
    if (is_punct(t, '(')) {
      // Bounds the recursion through parentheses: 64 open levels pass, the 65th fails. The count
      // is not restored on an error, which is harmless since an error ends the whole compilation.
      if (++m_nesting > 64) m_lex.fail(t, "expression nested too deeply");
      uint32_t v = expr();
      --m_nesting;
      expect_punct(')');
      return v;
    }
    // Negation wraps in 32 bits, so -1 is 0xFFFFFFFF; coord() turns such values back into signed
    // ones. The sign binds to the next primary alone: -1 + 2 is (-1) + 2 = 1.
    if (is_punct(t, '-')) return 0u - primary();
    if (is_punct(t, '~')) return ~primary();
    if (t.kind == Kind::End) m_lex.fail(t, "expected a number before the end of the file");
    m_lex.fail(t, "expected a number, found " + (t.kind == Kind::String ? "\"" + t.text + "\"" : "'" + t.text + "'"));
  }
  // All four operators have the same rank: 1 | 1 + 1 is (1 | 1) + 1 = 2, not 3. Sums and
  // differences wrap in 32 bits. The first token that is not an operator stays in the lexer for
  // the caller.
  uint32_t expr() {
    uint32_t v = primary();
    for (;;) {
      if (accept_punct('+')) v += primary();
      else if (accept_punct('-')) v -= primary();
      else if (accept_punct('|')) v |= primary();
      else if (accept_punct('&')) v &= primary();
      else return v;
    }
  }
  // A style list: terms joined by '|', where "NOT term" clears bits.
  uint32_t style(uint32_t base) {
    // Starting from the control's defaults is what gives NOT something to clear: with base
    // 0x50010000, "NOT WS_TABSTOP" yields 0x50000000. At least one term is required.
    uint32_t v = base;
    do {
      if (accept_word("NOT")) {
        // Clears bits of the base and of the terms to its left; a term further right can set them
        // again. NOT covers one primary, so a combined mask needs parentheses.
        v &= ~primary();
      } else {
        uint32_t term = primary();
        // Here + and - bind tighter than '|', unlike in expr(): 1 | 1 + 1 gives 1 | 2 = 3.
        while (is_punct(m_lex.peek(), '+') || is_punct(m_lex.peek(), '-')) {
          bool plus = m_lex.next().text[0] == '+';
          term = plus ? term + primary() : term - primary();
        }
        v |= term;
      }
    } while (accept_punct('|'));
    return v;
  }
  // Reads a signed 16-bit value. For -5 expr() returns 0xFFFFFFFB, which the cast makes -5 again;
  // 65535 stays positive and is refused. The token is kept from before the expression so that the
  // message points at its start.
  int16_t coord() {
    Token at = m_lex.peek();
    uint32_t v = expr();
    auto s = static_cast<int32_t>(v);
    if (s < -32768 || s > 32767) m_lex.fail(at, "coordinate out of range");
    return static_cast<int16_t>(s);
  }
  // Zero is refused because an ordinal of 0 in a ResourceId marks a resource that goes by its
  // name, as add() and statement() use it.
  uint16_t ordinal(const Token& at, uint32_t v) {
    if (v == 0 || v > 0xFFFF) m_lex.fail(at, "resource id " + std::to_string(v) + " out of range (1-65535)");
    return static_cast<uint16_t>(v);
  }
  // These words are accepted in any number and order and have no effect on the output.
  void skip_memory_options() {
    static const std::set<std::string, std::less<>> options = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE",
                                                               "IMPURE", "PRELOAD", "LOADONCALL", "SHARED",
                                                               "NONSHARED"};
    while (m_lex.peek().kind == Kind::Ident && options.count(upper(m_lex.peek().text))) m_lex.next();
  }
  // LANGUAGE, CHARACTERISTICS and VERSION before a block; true when one was read.
  bool common_option(uint16_t& language) {
    // Packs a Windows LANGID: the primary language in the low 10 bits, the sublanguage above.
    // LANGUAGE 9, 1 gives (1 << 10) | 9 = 0x0409. Callers pass a local copy, so this form holds
    // for one resource and leaves m_language alone.
    if (accept_word("LANGUAGE")) {
      uint32_t primary_lang = expr();
      comma();
      uint32_t sub = expr();
      language = static_cast<uint16_t>((sub << 10) | (primary_lang & 0x3FF));
      return true;
    }
    // The number is parsed to get past it and then dropped.
    if (accept_word("CHARACTERISTICS") || accept_word("VERSION")) {
      expr();
      return true;
    }
    return false;
  }
  // `at` is only the place for the message. Type, name and language together identify a resource,
  // so the same name may occur again in another language.
  void add(const Token& at, uint16_t type, const ResourceId& name, uint16_t language, std::vector<uint8_t> data) {
    if (!m_out.add(ResourceId::from(type), name, language, std::move(data)))
      m_lex.fail(at, "duplicate resource " + (name.ordinal ? std::to_string(name.ordinal) : name.name));
  }

  // --------------------------------------------------------- statements

  void statement() {
    // A copy, since the lookahead moves on while the name is still needed for the checks below.
    Token first = m_lex.peek();
    // STRINGTABLE and LANGUAGE have no name in front, so they are tried before a name is read. A
    // resource called by one of these words has to put it in quotes, as accept_word() matches bare
    // words alone.
    if (accept_word("STRINGTABLE")) return stringtable();
    if (accept_word("LANGUAGE")) {
      uint32_t p = expr();
      comma();
      uint32_t s = expr();
      // Stays in force for the statements that follow, until the next LANGUAGE statement.
      m_language = static_cast<uint16_t>((s << 10) | (p & 0x3FF));
      return;
    }
    ResourceId name;
    // A word that is a built-in constant, such as IDOK, goes to the last branch and becomes a
    // numeric id. Other words become names, folded to upper case so that spellings differing in
    // case collide as duplicates.
    if (first.kind == Kind::Ident && !builtin_constant(first.text)) {
      m_lex.next();
      if (first.text.size() > 255) m_lex.fail(first, "resource name too long");
      name = ResourceId{0, upper(first.text)};
    } else if (first.kind == Kind::String) {
      // A quoted name stays a name even when it consists of digits: "5" is not the ordinal 5.
      m_lex.next();
      if (first.text.empty() || first.text.size() > 255) m_lex.fail(first, "bad resource name");
      name = ResourceId{0, upper(first.text)};
    } else {
      name = ResourceId::from(ordinal(first, expr()));
    }
    Token type = m_lex.next();
    if (type.kind != Kind::Ident) m_lex.fail(type, "expected a resource type after the resource name");
    std::string t = upper(type.text);
    // The memory words stand between the type and the body, so they must be gone before a parser
    // looks for a block or a file name.
    skip_memory_options();
    if (t == "MENU") return menu(type, name);
    if (t == "DIALOG" || t == "DIALOGEX") return dialog(type, name, t == "DIALOGEX");
    if (t == "ACCELERATORS") return accelerators(type, name);
    if (t == "ICON" || t == "CURSOR") return icon_file(type, name, t == "CURSOR");
    if (t == "BITMAP") return bitmap_file(type, name);
    if (t == "VERSIONINFO") return versioninfo(type, name);
    m_lex.fail(type, "unknown resource type " + type.text);
  }

  // ------------------------------------------------------------ strings

  void stringtable() {
    skip_memory_options();
    // Starts from the script's language; a LANGUAGE line before the block changes this copy only.
    uint16_t language = m_language;
    while (common_option(language)) {
    }
    begin_block();
    while (!end_block()) {
      Token id_at = m_lex.peek();
      // end_block() is false at the end of the file, so this test is what reports a missing END
      // here, before expr() complains about a missing number.
      if (id_at.kind == Kind::End) m_lex.fail(id_at, "missing END of STRINGTABLE");
      uint32_t id = expr();
      if (id > 0xFFFF) m_lex.fail(id_at, "string id " + std::to_string(id) + " out of range (0-65535)");
      accept_punct(',');
      // A NUL is allowed here, unlike in menu and dialog texts: string blocks store each string
      // with its length, not with a terminator.
      Token text = string_token("a string");
      if (text.text.size() > kMaxStringLength) m_lex.fail(text, "string too long");
      // STRINGTABLEs of the same language share this map, so an id repeated in a later table is
      // also caught as a duplicate.
      auto& table = m_strings[language];
      if (table.count(static_cast<uint16_t>(id))) m_lex.fail(id_at, "duplicate string id " + std::to_string(id));
      table[static_cast<uint16_t>(id)] = cp1252_to_utf16(text.text);
    }
  }

  // Windows stores strings in blocks of 16 with consecutive ids. The low four bits of the id
  // choose the slot: id 20 lands in slot 20 & 15 = 4, beside 16 to 31. Slots without a string stay
  // empty. The nested maps bring up a language and block pair once, so the additions cannot
  // collide, and the order does not depend on the script's.
  void emit_strings() {
    for (const auto& [language, table] : m_strings) {
      std::map<uint16_t, std::u16string[16]> blocks;
      for (const auto& [id, text] : table) blocks[resource::string_block_of(id)][id & 15] = text;
      for (const auto& [block, strings] : blocks)
        m_out.add(ResourceId::from(kRtString), ResourceId::from(block), language, resource::write_string_block(strings));
    }
  }

  // -------------------------------------------------------------- menus

  uint16_t menu_flags() {
    // The comma before a flag is optional, so "CHECKED, GRAYED" and "CHECKED GRAYED" mean the
    // same. The first word that is no flag ends the list and stays in the lexer for menu_items().
    uint16_t flags = 0;
    for (;;) {
      accept_punct(',');
      if (accept_word("CHECKED")) flags |= resource::kMenuChecked;
      else if (accept_word("GRAYED")) flags |= resource::kMenuGrayed;
      else if (accept_word("INACTIVE")) flags |= resource::kMenuInactive;
      else if (accept_word("MENUBREAK")) flags |= resource::kMenuBreak;
      else if (accept_word("MENUBARBREAK")) flags |= resource::kMenuBarBreak;
      else if (accept_word("HELP")) flags |= resource::kMenuHelp;
      else return flags;
    }
  }

  // Reads one menu level including its BEGIN and END, calling itself for a POPUP. `depth` is 0 for
  // the top level.
  void menu_items(std::vector<resource::MenuItem>& items, int depth) {
    begin_block();
    while (!end_block()) {
      Token t = m_lex.next();
      resource::MenuItem item;
      if (is_word(t, "MENUITEM")) {
        // An item left at its initial values stands for a separator.
        if (accept_word("SEPARATOR")) {
          items.push_back(item);
          continue;
        }
        item.text = terminated_string("the text of a MENUITEM").text;
        comma();
        Token id_at = m_lex.peek();
        uint32_t id = expr();
        if (id > 0xFFFF) m_lex.fail(id_at, "menu id out of range");
        item.id = static_cast<uint16_t>(id);
        item.flags = menu_flags();
      } else if (is_word(t, "POPUP")) {
        // Checked before descending, which bounds the recursion here as well as the depth of the
        // template.
        if (depth >= resource::kMaxMenuDepth) m_lex.fail(t, "menu nested too deeply");
        item.popup = true;
        item.text = terminated_string("the text of a POPUP").text;
        item.flags = menu_flags();
        menu_items(item.children, depth + 1);
        // Can be judged only once the nested block has been read; the message points back at the
        // POPUP word.
        if (item.children.empty()) m_lex.fail(t, "empty POPUP");
      } else if (t.kind == Kind::End) {
        m_lex.fail(t, "missing END of MENU");
      } else {
        m_lex.fail(t, "expected MENUITEM or POPUP");
      }
      items.push_back(std::move(item));
    }
  }

  void menu(const Token& at, const ResourceId& name) {
    uint16_t language = m_language;
    while (common_option(language)) {
    }
    resource::MenuTemplate m;
    // The options must be read first, since menu_items() expects BEGIN at once.
    menu_items(m.items, 0);
    add(at, kRtMenu, name, language, resource::write_menu_template(m));
  }

  // ------------------------------------------------------------ versions

  // "a, b, c, d" as the two halves of a version (missing parts are 0).
  void version_number(uint32_t& ms, uint32_t& ls) {
    // Parts left out stay 0, so "2, 5" means 2.5.0.0.
    uint32_t part[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      Token at = m_lex.peek();
      uint32_t v = expr();
      if (v > 0xFFFF) m_lex.fail(at, "version part out of range (0-65535)");
      part[i] = v;
      if (!accept_punct(',')) break;
    }
    // 1, 2, 3, 4 becomes ms = 0x00010002 and ls = 0x00030004. The range check above keeps a part
    // from spilling into its neighbour.
    ms = part[0] << 16 | part[1];
    ls = part[2] << 16 | part[3];
  }

  // Reads one level of the version tree with its BEGIN and END. A BLOCK becomes a node with
  // children and no value, a VALUE a leaf with a text or numbers.
  void version_children(std::vector<resource::VersionNode>& out, int depth) {
    begin_block();
    while (!end_block()) {
      Token t = m_lex.next();
      resource::VersionNode node;
      if (is_word(t, "BLOCK")) {
        // The outermost list has depth 0, so four BLOCKs may nest and a fifth fails.
        if (depth >= 4) m_lex.fail(t, "version blocks nested too deeply");
        node.key = cp1252_to_utf16(terminated_string("the name of a BLOCK").text);
        node.text = true;
        version_children(node.children, depth + 1);
      } else if (is_word(t, "VALUE")) {
        node.key = cp1252_to_utf16(terminated_string("the name of a VALUE").text);
        comma();
        // The first token after the comma decides whether the value is text or binary; the two
        // cannot be mixed within one VALUE.
        if (m_lex.peek().kind == Kind::String) {
          // Texts follow one another; one written with its "\0" ends there.
          node.text = true;
          std::string text;
          do {
            text += string_token("a text").text;
          } while (accept_punct(',') && m_lex.peek().kind == Kind::String);
          // VersionNode holds the text without its NUL, so "1.0\0" is stored as "1.0". When there
          // is no NUL, find() gives npos and substr() keeps the whole text.
          node.text_value = cp1252_to_utf16(text.substr(0, text.find('\0')));
        } else {
          ByteWriter w;
          do {
            uint32_t v = expr();
            // The width follows from the value, as numbers carry no size suffix here: 0x409, 1200
            // are stored as two u16, 4 bytes in all, while 0x10000 takes a u32.
            if (v > 0xFFFF) w.u32(v);
            else w.u16(static_cast<uint16_t>(v));
          } while (accept_punct(','));
          node.binary = std::move(w.data());
        }
      } else if (t.kind == Kind::End) {
        m_lex.fail(t, "missing END of VERSIONINFO");
      } else {
        m_lex.fail(t, "expected BLOCK or VALUE");
      }
      out.push_back(std::move(node));
    }
  }

  void versioninfo(const Token& at, const ResourceId& name) {
    // The indexes follow the fields of VS_FIXEDFILEINFO: 2 and 3 the file version, 4 and 5 the
    // product version, 6 to 10 the flags, system and types. Fields the script does not set, among
    // them the date in 11 and 12, remain 0.
    uint32_t fixed[13] = {resource::kFixedFileInfoSignature, 0x00010000};
    uint16_t language = m_language;
    // The fixed statements may come in any order, and a repeated one replaces the earlier value.
    // The first word that is none of them must open the block.
    for (;;) {
      if (accept_word("FILEVERSION")) version_number(fixed[2], fixed[3]);
      else if (accept_word("PRODUCTVERSION")) version_number(fixed[4], fixed[5]);
      else if (accept_word("FILEFLAGSMASK")) fixed[6] = expr();
      else if (accept_word("FILEFLAGS")) fixed[7] = expr();
      else if (accept_word("FILEOS")) fixed[8] = expr();
      else if (accept_word("FILETYPE")) fixed[9] = expr();
      else if (accept_word("FILESUBTYPE")) fixed[10] = expr();
      else if (!common_option(language)) break;
    }
    resource::VersionNode root;
    root.key = u"VS_VERSION_INFO";
    ByteWriter w;
    // 13 values of 4 bytes give the 52 bytes of kFixedFileInfoSize. They form the root's value,
    // which the path "\" finds.
    for (uint32_t v : fixed) w.u32(v);
    root.binary = std::move(w.data());
    version_children(root.children, 0);
    auto bytes = resource::write_version(root);
    if (!bytes) m_lex.fail(at, "version resource too large");
    // 16 is the number of RT_VERSION.
    add(at, 16, name, language, std::move(*bytes));
  }

  // ------------------------------------------------------------ dialogs

  resource::NameOrOrdinal text_or_ordinal() {
    const Token& t = m_lex.peek();
    if (t.kind == Kind::String) {
      refuse_nul(t, "a dialog's text");
      return resource::NameOrOrdinal::of(m_lex.next().text);
    }
    // `t` refers to the lookahead, so it is copied before expr() moves on.
    Token at = t;
    // A bare word is folded to upper case like the resource names in statement(), so a dialog's
    // MENU finds the menu whatever case either was written in. A quoted text keeps its case.
    if (t.kind == Kind::Ident && !builtin_constant(t.text)) return resource::NameOrOrdinal::of(upper(m_lex.next().text));
    return resource::NameOrOrdinal::of(ordinal(at, expr()));
  }

  resource::NameOrOrdinal control_class() {
    Token t = m_lex.next();
    std::string name;
    if (t.kind == Kind::String || t.kind == Kind::Ident) name = t.text;
    else m_lex.fail(t, "expected a control class");
    refuse_nul(t, "a control class");
    // The six standard classes are stored by number, whether the script writes them bare or
    // quoted, and in either case.
    static const std::map<std::string, uint16_t> atoms = {
        {"BUTTON", resource::kClassButton},       {"EDIT", resource::kClassEdit},
        {"STATIC", resource::kClassStatic},       {"LISTBOX", resource::kClassListBox},
        {"SCROLLBAR", resource::kClassScrollBar}, {"COMBOBOX", resource::kClassComboBox}};
    if (auto it = atoms.find(upper(name)); it != atoms.end()) return resource::NameOrOrdinal::of(it->second);
    // A class outside the table has to be quoted; a bare word is refused instead of passing as a
    // class of the program's own.
    if (t.kind == Kind::Ident) m_lex.fail(t, "unknown control class " + name);
    return resource::NameOrOrdinal::of(name);
  }

  // One control keyword with what it implies. `style` comes on top of kWsChild | kWsVisible, and
  // `has_text` tells whether a text argument precedes the id.
  struct ShortForm {
    std::string_view keyword;
    uint16_t window_class;
    uint32_t style;
    bool has_text;
  };

  // Trailing [, style [, exstyle [, helpid]]] of a control.
  void control_tail(resource::DialogItem& item, bool extended, uint32_t base) {
    // Set first, so a control without a tail still has its defaults. A style list also starts from
    // them, which lets "NOT WS_VISIBLE" hide a control. In a plain DIALOG the comma of a help id
    // is left unread, and the next token check then refuses it.
    item.style = base;
    if (!accept_punct(',')) return;
    item.style = style(base);
    if (!accept_punct(',')) return;
    item.ex_style = expr();
    if (extended && accept_punct(',')) item.help_id = expr();
  }

  void rect(resource::DialogItem& item) {
    item.x = coord();
    comma();
    item.y = coord();
    comma();
    item.cx = coord();
    comma();
    item.cy = coord();
  }

  resource::DialogItem control(const Token& kw, bool extended) {
    // Keywords are compared whole, so the order of the rows does not matter. A new row needs no
    // other code as long as its arguments are [text,] id, x, y, cx, cy and the common tail.
    static const ShortForm forms[] = {
        {"LTEXT", resource::kClassStatic, 0x0000 | kWsGroup, true},
        {"CTEXT", resource::kClassStatic, 0x0001 | kWsGroup, true},
        {"RTEXT", resource::kClassStatic, 0x0002 | kWsGroup, true},
        {"PUSHBUTTON", resource::kClassButton, 0x0000 | kWsTabStop, true},
        {"DEFPUSHBUTTON", resource::kClassButton, 0x0001 | kWsTabStop, true},
        {"GROUPBOX", resource::kClassButton, 0x0007, true},
        {"CHECKBOX", resource::kClassButton, 0x0002 | kWsTabStop, true},
        {"AUTOCHECKBOX", resource::kClassButton, 0x0003 | kWsTabStop, true},
        {"RADIOBUTTON", resource::kClassButton, 0x0004, true},
        {"AUTORADIOBUTTON", resource::kClassButton, 0x0009, true},
        {"ICON", resource::kClassStatic, 0x0003, true},
        {"EDITTEXT", resource::kClassEdit, 0x0000 | kWsBorder | kWsTabStop, false},
        {"COMBOBOX", resource::kClassComboBox, 0x0001 | kWsTabStop, false},
        {"LISTBOX", resource::kClassListBox, 0x0001 | kWsBorder, false},
        {"SCROLLBAR", resource::kClassScrollBar, 0x0000, false},
    };
    resource::DialogItem item;
    std::string word = upper(kw.text);
    auto id_of = [&]() {
      Token at = m_lex.peek();
      uint32_t id = expr();
      // A plain DIALOG has 16-bit control ids. The usual -1 arrives as 0xFFFFFFFF, is let through
      // and stored as 0xFFFF; 65536 fails. DIALOGEX keeps the full 32 bits.
      if (!extended && id > 0xFFFF && id != 0xFFFFFFFF) m_lex.fail(at, "control id out of range");
      item.id = extended ? id : (id & 0xFFFF);
    };
    // The general form has its own order, with class and style ahead of the rectangle, so it
    // cannot use control_tail().
    if (word == "CONTROL") {
      item.title = text_or_ordinal();
      comma();
      id_of();
      comma();
      item.window_class = control_class();
      comma();
      item.style = style(kWsChild | kWsVisible);
      comma();
      rect(item);
      if (accept_punct(',')) {
        item.ex_style = expr();
        if (extended && accept_punct(',')) item.help_id = expr();
      }
      return item;
    }
    for (const ShortForm& f : forms) {
      if (word != f.keyword) continue;
      item.window_class = resource::NameOrOrdinal::of(f.window_class);
      if (f.has_text) {
        item.title = text_or_ordinal();
        comma();
      } else {
        // These controls take no text argument in the script, so the title is set to an empty
        // text.
        item.title = resource::NameOrOrdinal::of(std::string());
      }
      id_of();
      comma();
      if (word == "ICON") {
        // ICON text, id, x, y [, cx, cy [, style [, exstyle]]]
        item.x = coord();
        comma();
        item.y = coord();
        // Needed for the short form that ends after y: control_tail(), which otherwise sets the
        // style, is then not called.
        item.style = kWsChild | kWsVisible | f.style;
        if (accept_punct(',')) {
          item.cx = coord();
          comma();
          item.cy = coord();
          control_tail(item, extended, kWsChild | kWsVisible | f.style);
        }
        return item;
      }
      rect(item);
      control_tail(item, extended, kWsChild | kWsVisible | f.style);
      return item;
    }
    m_lex.fail(kw, kw.kind == Kind::End ? "missing END of DIALOG" : "unknown control " + kw.text);
  }

  void dialog(const Token& at, const ResourceId& name, bool extended) {
    resource::DialogTemplate t;
    t.extended = extended;
    t.x = coord();
    comma();
    t.y = coord();
    comma();
    t.cx = coord();
    comma();
    t.cy = coord();
    if (extended && accept_punct(',')) t.help_id = expr();
    uint16_t language = m_language;
    bool has_caption = false, has_font = false;
    // Used when the script has no STYLE. A STYLE statement starts from 0 and replaces this default
    // entirely.
    uint32_t dlg_style = kWsPopup | kWsBorder | kWsSysMenu;
    for (;;) {
      // Once an option has been read the loop starts over, so options, STYLE, FONT and the rest
      // may come in any order.
      if (common_option(language)) continue;
      if (accept_word("STYLE")) {
        dlg_style = style(0);
      } else if (accept_word("EXSTYLE")) {
        t.ex_style = expr();
      } else if (accept_word("CAPTION")) {
        t.title = terminated_string("the caption text").text;
        has_caption = true;
      } else if (accept_word("FONT")) {
        Token size_at = m_lex.peek();
        uint32_t size = expr();
        if (size > 0xFFFF) m_lex.fail(size_at, "font size out of range");
        t.point_size = static_cast<uint16_t>(size);
        comma();
        t.face = terminated_string("a font name").text;
        // Weight, italic and charset belong to the DIALOGEX font; each one can be given only after
        // the one before it.
        if (extended && accept_punct(',')) {
          t.weight = static_cast<uint16_t>(expr());
          if (accept_punct(',')) {
            t.italic = static_cast<uint8_t>(expr() != 0);
            if (accept_punct(',')) t.charset = static_cast<uint8_t>(expr());
          }
        }
        has_font = true;
      } else if (accept_word("MENU")) {
        t.menu = text_or_ordinal();
      } else if (accept_word("CLASS")) {
        t.window_class = text_or_ordinal();
      } else {
        break;
      }
    }
    // Applied after the loop because STYLE overwrites dlg_style: a CAPTION written ahead of STYLE
    // would otherwise lose its bit.
    if (has_caption) dlg_style |= kWsCaption;
    // The bit tells a reader of the template that font fields follow. It must agree with has_font,
    // even when the script's STYLE names DS_SETFONT without a FONT; otherwise the data after the
    // title would be misread.
    if (has_font) dlg_style |= resource::kDsSetFont;
    else dlg_style &= ~resource::kDsSetFont;
    t.style = dlg_style;
    begin_block();
    while (!end_block()) {
      Token kw = m_lex.next();
      if (kw.kind != Kind::Ident) m_lex.fail(kw, kw.kind == Kind::End ? "missing END of DIALOG" : "expected a control");
      // The template header counts its controls in 16 bits.
      if (t.items.size() >= 0xFFFF) m_lex.fail(kw, "too many controls");
      t.items.push_back(control(kw, extended));
    }
    add(at, kRtDialog, name, language, resource::write_dialog_template(t));
  }

  // ------------------------------------------------------- accelerators

  void accelerators(const Token& at, const ResourceId& name) {
    uint16_t language = m_language;
    while (common_option(language)) {
    }
    std::vector<resource::Accelerator> table;
    begin_block();
    while (!end_block()) {
      Token ev = m_lex.peek();
      if (ev.kind == Kind::End) m_lex.fail(ev, "missing END of ACCELERATORS");
      resource::Accelerator a;
      bool from_string = false;
      uint32_t key = 0;
      if (ev.kind == Kind::String) {
        m_lex.next();
        from_string = true;
        const std::string& s = ev.text;
        // "^C" stands for Ctrl+C: 'C' - '@' = 3. Small letters are folded first, so "^c" is the
        // same key, and the range '@' to '_' gives 0 to 31.
        if (s.size() == 2 && s[0] == '^') {
          char c = static_cast<char>(cp1252_upper(static_cast<unsigned char>(s[1])));
          if (c < '@' || c > '_') m_lex.fail(ev, "bad control character \"" + s + "\"");
          key = static_cast<uint32_t>(c - '@');
        } else if (s.size() == 1) {
          // Through unsigned char, so a character above 0x7F gives 128 to 255 and no sign-extended
          // value.
          key = static_cast<unsigned char>(s[0]);
        } else {
          m_lex.fail(ev, "an accelerator key is one character or ^ and a letter");
        }
      } else {
        key = expr();
      }
      comma();
      Token cmd_at = m_lex.peek();
      uint32_t cmd = expr();
      if (cmd > 0xFFFF) m_lex.fail(cmd_at, "command id out of range");
      bool virtkey = false, ascii = false;
      // The options may come in any order, so their combinations are checked after this loop.
      while (accept_punct(',')) {
        Token opt = m_lex.next();
        // A token that is not a word becomes an empty string, which matches no option and so ends
        // in the error below.
        std::string o = opt.kind == Kind::Ident ? upper(opt.text) : "";
        if (o == "VIRTKEY") virtkey = true;
        else if (o == "ASCII") ascii = true;
        else if (o == "NOINVERT") a.flags |= 0x02;
        else if (o == "SHIFT") a.flags |= 0x04;
        else if (o == "CONTROL") a.flags |= 0x08;
        else if (o == "ALT") a.flags |= 0x10;
        else m_lex.fail(opt, "unknown accelerator option");
      }
      if (virtkey && ascii) m_lex.fail(ev, "an accelerator cannot be both VIRTKEY and ASCII");
      // 0x0C is SHIFT (0x04) and CONTROL (0x08) together. ALT is allowed with character keys as
      // well.
      if (!virtkey && (a.flags & 0x0C)) m_lex.fail(ev, "SHIFT and CONTROL need VIRTKEY");
      if (virtkey) {
        a.flags |= 0x01;
        // Virtual-key codes of letters equal the capital letters, so "a" with VIRTKEY must become
        // 0x41. A key given as a number is left as it is.
        if (from_string) key = cp1252_upper(static_cast<unsigned char>(key));
      }
      if (key > 0xFFFF) m_lex.fail(ev, "key out of range");
      a.key = static_cast<uint16_t>(key);
      a.cmd = static_cast<uint16_t>(cmd);
      table.push_back(a);
    }
    if (table.empty()) m_lex.fail(at, "empty ACCELERATORS table");
    add(at, kRtAccelerator, name, language, resource::write_accelerators(table));
  }

  // ----------------------------------------------- icons, cursors, bitmaps

  void icon_file(const Token& at, const ResourceId& name, bool cursor) {
    Token file = string_token("a file name");
    std::string b = m_lex.read_resource_file(file, file.text);
    qv::ByteReader r(b.data(), b.size());
    const char* what = cursor ? "cursor" : "icon";
    // The size test comes first, so the header fields are read only when they exist. The type
    // field is 1 for icons and 2 for cursors.
    if (b.size() < 6 || r.u16_at(0) != 0 || r.u16_at(2) != (cursor ? 2 : 1))
      m_lex.fail(file, file.text + " is not an " + std::string(what) + " file");
    uint16_t count = r.u16_at(4);
    // Makes sure the whole directory is present before the loop reads it: a file of 38 bytes has
    // room for (38 - 6) / 16 = 2 entries.
    if (count == 0 || count > (b.size() - 6) / 16) m_lex.fail(file, file.text + ": damaged " + what + " directory");
    std::vector<resource::IconGroupEntry> group;
    for (uint16_t i = 0; i < count; ++i) {
      size_t e = 6 + size_t{i} * 16;
      uint32_t size = r.u32_at(e + 8);
      uint32_t offset = r.u32_at(e + 12);
      // The offset is tested first so that the subtraction cannot wrap. Writing it as offset +
      // size > b.size() could overflow in 32 bits and let a bad entry pass.
      if (offset > b.size() || size > b.size() - offset || size < 4)
        m_lex.fail(file, file.text + ": image " + std::to_string(i) + " lies outside the file");
      std::vector<uint8_t> image(b.begin() + offset, b.begin() + offset + size);
      // A 40-byte BITMAPINFOHEADER holds planes at 12 and bits per pixel at 14. An image that does
      // not start with one, such as a PNG, counts as 1 plane and 32 bits.
      bool dib = size >= 40 && r.u32_at(offset) == 40;
      uint16_t dib_planes = dib ? r.u16_at(offset + 12) : 1;
      uint16_t dib_bits = dib ? r.u16_at(offset + 14) : 32;
      resource::IconGroupEntry g;
      uint8_t w = static_cast<uint8_t>(b[e]), h = static_cast<uint8_t>(b[e + 1]);
      // Ids run on across the files of the script, so images of two ICON statements do not
      // collide. Icons and cursors can count separately because their resource types differ.
      uint16_t& counter = cursor ? m_next_cursor : m_next_icon;
      // Tested before the increment, as the 16-bit counter would wrap to 0. The first image gets
      // id 1.
      if (counter == 0xFFFF) m_lex.fail(file, "too many images");
      uint16_t id = ++counter;
      if (cursor) {
        // The image of a cursor resource starts with its hotspot.
        std::vector<uint8_t> data = {static_cast<uint8_t>(b[e + 4]), static_cast<uint8_t>(b[e + 5]),
                                     static_cast<uint8_t>(b[e + 6]), static_cast<uint8_t>(b[e + 7])};
        data.insert(data.end(), image.begin(), image.end());
        // A cursor's group entry has full 16-bit sizes, so the file's 0 is written out as 256. The
        // height covers the colour and mask halves together: 32 becomes 64, and 0 becomes 512.
        g.width = w ? w : 256;
        g.height = static_cast<uint16_t>((h ? h : 256) * 2);
        g.planes = dib_planes;
        g.bit_count = dib_bits;
        // The 4 bytes of the hotspot belong to the resource and count in its size.
        g.bytes = size + 4;
        add(file, kRtCursor, ResourceId::from(id), m_language, std::move(data));
      } else {
        // Icon entries keep the file's byte form, in which 0 stands for 256.
        g.width = w;
        g.height = h;
        g.color_count = static_cast<uint8_t>(b[e + 2]);
        // The directory's own planes and bit count win; where they are 0, the values found in the
        // image fill in.
        g.planes = r.u16_at(e + 4) ? r.u16_at(e + 4) : dib_planes;
        g.bit_count = r.u16_at(e + 6) ? r.u16_at(e + 6) : dib_bits;
        g.bytes = size;
        add(file, kRtIcon, ResourceId::from(id), m_language, std::move(image));
      }
      g.id = id;
      group.push_back(g);
    }
    // Comes after the loop because the group refers to the images by the ids just given out, in
    // the order of the file's directory.
    add(at, cursor ? kRtGroupCursor : kRtGroupIcon, name, m_language, resource::write_icon_group(group, cursor));
  }

  void bitmap_file(const Token& at, const ResourceId& name) {
    Token file = string_token("a file name");
    std::string b = m_lex.read_resource_file(file, file.text);
    // 14 bytes of file header plus 12 for the smallest DIB header. This also guarantees that the
    // header size at offset 14 can be read.
    if (b.size() < 14 + 12 || b[0] != 'B' || b[1] != 'M') m_lex.fail(file, file.text + " is not a BMP file");
    uint32_t header = qv::ByteReader(b.data(), b.size()).u32_at(14);
    // The DIB header begins with its own size, which must fit in what follows the 14-byte file
    // header.
    if (header < 12 || header > b.size() - 14) m_lex.fail(file, file.text + ": damaged bitmap header");
    // The resource is the packed DIB: the file without its file header.
    add(at, kRtBitmap, name, m_language, std::vector<uint8_t>(b.begin() + 14, b.end()));
  }

  Lexer m_lex;
  resource::ContainerWriter m_out;
  // 0 is the neutral language, in force until the first LANGUAGE statement.
  uint16_t m_language = 0;
  // Parentheses open at the moment in primary().
  int m_nesting = 0;
  // The last id given out, so 0 means none yet; icon_file() increments before use.
  uint16_t m_next_icon = 0;
  uint16_t m_next_cursor = 0;
  std::map<uint16_t, std::map<uint16_t, std::u16string>> m_strings;  // language -> id -> text
};

}  // namespace

// A fresh Compiler for every call keeps ids, strings and the language of one script out of the
// next.
std::vector<uint8_t> compile(std::string_view text, const std::filesystem::path& path, const Options& options) {
  Compiler c(text, path, options);
  return c.run();
}

}  // namespace qv::rc
