// Reading XML into a tree with expat.

#include "XmlTree.h"

#include <expat.h>

#include <cstring>

#include "base/codepage.h"

namespace qv::xml {

namespace {

// Builds a Node tree from expat's callbacks in one pass over the bytes. parse registers the
// address of a State as expat's user data; on_start hangs a node under current and descends into
// it, on_text appends to current, and on_end climbs back to the parent. A handler that refuses the
// input calls stop, which keeps the first reason and ends the parse, and parse then reports that
// reason instead of expat's own error.
struct State {
  XML_Parser parser = nullptr;
  Document doc;
  Node* current = nullptr;
  size_t depth = 0;
  std::string error;

  void stop(const std::string& why) {
    if (error.empty()) error = why;
    XML_StopParser(parser, XML_FALSE);
  }
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* s = static_cast<State*>(data);
  // The root counts as 1, so 256 nested elements pass and the 257th stops the parse before a node
  // is made for it.
  if (++s->depth > kMaxDepth) return s->stop("elements nested too deeply");
  auto node = std::make_unique<Node>();
  node->name = name;
  for (size_t i = 0; attributes[i] && attributes[i + 1]; i += 2) node->attributes.emplace_back(attributes[i], attributes[i + 1]);
  Node* raw = node.get();
  if (!s->current) {
    s->doc.root = std::move(node);
  } else {
    raw->parent = s->current;
    s->current->children.push_back(std::move(node));
  }
  s->current = raw;
}

void XMLCALL on_end(void* data, const XML_Char*) {
  auto* s = static_cast<State*>(data);
  --s->depth;
  if (s->current) s->current = s->current->parent;
}

void XMLCALL on_text(void* data, const XML_Char* text, int length) {
  auto* s = static_cast<State*>(data);
  // Expat may deliver one run of text in several pieces, none of them null-terminated, hence the
  // append with an explicit length.
  if (s->current) s->current->text.append(text, static_cast<size_t>(length));
}

void XMLCALL on_entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                       const XML_Char*, const XML_Char*) {
  static_cast<State*>(data)->stop("entity declarations are not accepted");
}

void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char* system_id, const XML_Char*, int) {
  // system_id is null for a document type with only an internal subset, which passes here.
  if (system_id) static_cast<State*>(data)->stop("external document types are not read");
}

void XMLCALL on_skipped(void* data, const XML_Char* name, int) {
  static_cast<State*>(data)->stop(std::string("entity not declared: ") + name);
}

void XMLCALL on_declaration(void* data, const XML_Char* version, const XML_Char* encoding, int) {
  auto* s = static_cast<State*>(data);
  if (version) s->doc.version = version;
  if (encoding) {
    s->doc.encoding = encoding;
    for (char& c : s->doc.encoding) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
}

// Windows-1252 as a single-byte encoding for expat.
int XMLCALL on_unknown_encoding(void*, const XML_Char* name, XML_Encoding* info) {
  if (!cp1252_iequals(name, "windows-1252") && !cp1252_iequals(name, "cp1252")) return XML_STATUS_ERROR;
  for (int i = 0; i < 256; ++i) {
    char byte = static_cast<char>(i);
    std::u16string u = cp1252_to_utf16(std::string_view(&byte, 1));
    // Byte 0x80, for example, maps to U+20AC; -1 tells expat that the byte is malformed input.
    info->map[i] = u.empty() ? -1 : static_cast<int>(u[0]);
  }
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

}  // namespace

const std::string* Node::attribute(std::string_view wanted) const {
  for (const auto& [name, value] : attributes)
    if (name == wanted) return &value;
  return nullptr;
}

std::optional<Document> parse(std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Document> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.size() > kMaxBytes) return fail("file too large");
  State s;
  s.doc.version = "1.0";
  s.parser = XML_ParserCreate(nullptr);
  if (!s.parser) return fail("out of memory");
  XML_SetUserData(s.parser, &s);
  XML_SetElementHandler(s.parser, on_start, on_end);
  XML_SetCharacterDataHandler(s.parser, on_text);
  XML_SetEntityDeclHandler(s.parser, on_entity);
  XML_SetXmlDeclHandler(s.parser, on_declaration);
  XML_SetStartDoctypeDeclHandler(s.parser, on_doctype);
  XML_SetSkippedEntityHandler(s.parser, on_skipped);
  XML_SetUnknownEncodingHandler(s.parser, on_unknown_encoding, nullptr);
  XML_SetParamEntityParsing(s.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // The size check above keeps the length within int, and XML_TRUE marks this chunk as the last,
  // so a truncated document is an error.
  XML_Status status = XML_Parse(s.parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
  std::string why = s.error;
  if (status != XML_STATUS_OK && why.empty()) {
    why = "line " + std::to_string(XML_GetCurrentLineNumber(s.parser)) + ": " +
          XML_ErrorString(XML_GetErrorCode(s.parser));
  } else if (!why.empty()) {
    // After stop, expat's own code says only that parsing was aborted, so the stored reason is
    // used; the line number has to be read before the parser is freed.
    why = "line " + std::to_string(XML_GetCurrentLineNumber(s.parser)) + ": " + why;
  }
  XML_ParserFree(s.parser);
  if (!why.empty()) return fail(why);
  if (!s.doc.root) return fail("no root element");
  // The explicit move is needed because Document holds a unique_ptr and cannot be copied; the
  // nodes keep their addresses, so parent pointers stay valid.
  return std::move(s.doc);
}

}  // namespace qv::xml
