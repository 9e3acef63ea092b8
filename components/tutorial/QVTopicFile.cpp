/*
 * Parses a tutorial topic, a UTF-8 text with a "QVDBD 1" header, one "titre:" line and then
 * "page:" sections, into a Topic of Windows-1252 strings. ParseTopic checks the whole text first,
 * then walks it line by line, with header, titled and the page list deciding what may come next.
 * The first fault ends the parse through Fail, with a line number counted from 1, or 0 when the
 * fault belongs to the file as a whole.
 */
#include "QVTopicFile.h"

#include "base/codepage.h"

namespace qv::tutorial {

namespace {

// Returns false so that a caller can report and leave in one statement. error may be null.
bool Fail(TopicError* error, int line, const char* message) {
  if (error) *error = {line, message};
  return false;
}

// substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

void DropTrailingBlanks(TopicPage& page) {
  while (!page.lines.empty() && page.lines.back().empty()) page.lines.pop_back();
}

}  // namespace

bool ParseTopic(std::string_view text, Topic& topic, TopicError* error) {
  // Clears old content first. After a failure topic may hold the part parsed so far, so use it
  // only when the result is true.
  topic = Topic();
  if (text.size() > kMaxFileSize) return Fail(error, 0, "the file is larger than 64 KB");
  if (text.find('\0') != std::string_view::npos) return Fail(error, 0, "the file holds a NUL byte");
  bool lossy = false;
  // Windows-1252 has one byte per character, so the length limits below count characters.
  const std::string local = qv::utf8_to_cp1252(text, '?', &lossy);
  if (lossy) return Fail(error, 0, "the file holds a character without a Windows-1252 form");
  std::string_view rest = local;
  bool header = false, titled = false;
  int number = 0;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // Tested before trimming, so an indented "#" is ordinary text. Comment lines still count in
    // number.
    if (StartsWith(raw, "#")) continue;
    const std::string_view line = Trimmed(raw);
    if (!header) {
      if (line.empty()) continue;
      if (line != "QVDBD 1") return Fail(error, number, "the first line is not \"QVDBD 1\"");
      header = true;
      continue;
    }
    if (StartsWith(line, "titre:")) {
      if (titled || !topic.pages.empty()) return Fail(error, number, "\"titre:\" comes once, before the pages");
      topic.title = std::string(Trimmed(line.substr(6)));
      if (topic.title.empty() || topic.title.size() > kMaxLineLength) return Fail(error, number, "bad title");
      titled = true;
      continue;
    }
    if (StartsWith(line, "page:")) {
      if (!titled) return Fail(error, number, "a page before \"titre:\"");
      if (topic.pages.size() == kMaxPages) return Fail(error, number, "more than 50 pages");
      // A page's trailing blank lines are known only when the next page starts; the last page gets
      // the same after the loop.
      if (!topic.pages.empty()) DropTrailingBlanks(topic.pages.back());
      TopicPage page;
      page.title = std::string(Trimmed(line.substr(5)));
      if (page.title.empty() || page.title.size() > kMaxLineLength) return Fail(error, number, "bad page title");
      topic.pages.push_back(std::move(page));
      continue;
    }
    if (topic.pages.empty()) {
      if (line.empty()) continue;
      return Fail(error, number, "text before the first page");
    }
    TopicPage& page = topic.pages.back();
    // Drops blank lines at the top of a page; those between texts are kept.
    if (page.lines.empty() && line.empty()) continue;
    if (line.size() > kMaxLineLength) return Fail(error, number, "a line longer than 300 characters");
    if (page.lines.size() == kMaxLines) return Fail(error, number, "a page of more than 40 lines");
    page.lines.emplace_back(line);
  }
  if (!header) return Fail(error, 0, "the file is empty");
  if (topic.pages.empty()) return Fail(error, 0, "the file has no page");
  DropTrailingBlanks(topic.pages.back());
  return true;
}

}  // namespace qv::tutorial
