/*
 * Edits the XML by cutting and inserting bytes at positions found by expat, without writing a
 * parsed tree back. Each public function goes through scan, whose callbacks share one Scan and
 * note where the root's tags and the matching actions lie. Removing cuts those spans out. Adding
 * removes first, scans the shortened text again because its positions have moved, and then
 * inserts. An error from a scan is returned before any edit based on it.
 */
#include "link/thunar_uca.h"

#include <expat.h>

#include <memory>
#include <vector>

#include "internal/base/text.h"

namespace folderbeacon::link {

namespace {

// Byte spans found by one parse.
struct Span {
  // Offsets from the start of the text, with begin included and end not; equal values mean an
  // empty span.
  size_t begin = 0;
  size_t end = 0;
};

struct Scan {
  // A view of the caller's bytes, so the caller's id must live as long as the Scan.
  std::string_view id;
  // Number of open elements: 0 outside the root, 1 directly inside it, 2 inside one of its
  // children.
  int depth = 0;
  std::string rootName;
  Span rootStart;  // the root's start tag
  Span rootEnd;    // its end tag; empty for <actions/>
  bool inAction = false;
  Span actionStart;  // the start tag of the <action> being read
  bool inUniqueId = false;
  std::string uniqueId;
  // In document order and without overlap, because only direct children of the root are recorded,
  // each at its end; withoutMatches depends on that.
  std::vector<Span> matches;  // whole <action> elements with our id
  std::string badEncoding;
  XML_Parser parser = nullptr;
};

// Meaningful only inside a callback, where it covers the markup of the event being reported.
Span currentSpan(XML_Parser parser) {
  size_t at = size_t(XML_GetCurrentByteIndex(parser));
  return {at, at + size_t(XML_GetCurrentByteCount(parser))};
}

// Depth is compared before it is raised, so an <action> counts only as a child of the root and a
// <unique-id> only as a child of such an action. Look-alikes nested deeper are passed over.
void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char**) {
  auto* scan = static_cast<Scan*>(data);
  std::string_view element = name;
  if (scan->depth == 0) {
    scan->rootName = element;
    scan->rootStart = currentSpan(scan->parser);
  } else if (scan->depth == 1 && element == "action") {
    scan->inAction = true;
    scan->actionStart = currentSpan(scan->parser);
    scan->uniqueId.clear();
  } else if (scan->depth == 2 && scan->inAction && element == "unique-id") {
    scan->inUniqueId = true;
  }
  ++scan->depth;
}

void XMLCALL onEnd(void* data, const XML_Char*) {
  auto* scan = static_cast<Scan*>(data);
  // Lowered before the comparisons, so an element's end sees the same depth as its start did.
  --scan->depth;
  Span here = currentSpan(scan->parser);
  if (scan->depth == 0) {
    scan->rootEnd = here;
  } else if (scan->depth == 1 && scan->inAction) {
    scan->inAction = false;
    // An empty element ends where its start tag ends; expat reports no
    // separate end tag for it.
    size_t end = here.end > here.begin ? here.end : scan->actionStart.end;
    // The decision waits for the action's end, so the id may stand anywhere among its children.
    // The comparison is exact: " ours " does not match "ours".
    if (scan->uniqueId == scan->id) scan->matches.push_back({scan->actionStart.begin, end});
  } else if (scan->depth == 2) {
    scan->inUniqueId = false;
  }
}

void XMLCALL onText(void* data, const XML_Char* text, int len) {
  auto* scan = static_cast<Scan*>(data);
  // Appended, since expat may hand over one run of text in several pieces, for instance around an
  // entity. The piece has no terminating null, hence the length.
  if (scan->inUniqueId) scan->uniqueId.append(text, size_t(len));
}

// The encoding is null when the declaration names none. Others are refused because expat hands
// over text as UTF-8 while the edits splice in bytes without converting them.
void XMLCALL onXmlDecl(void* data, const XML_Char*, const XML_Char* encoding, int) {
  auto* scan = static_cast<Scan*>(data);
  if (encoding == nullptr) return;
  std::string lower = base::ToLower(encoding);
  if (lower != "utf-8" && lower != "utf8" && lower != "us-ascii") scan->badEncoding = encoding;
}

base::Result<Scan> scan(std::string_view xml, std::string_view id) {
  Scan result;
  result.id = id;
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                      XML_ParserFree);
  if (!parser) return {{}, base::Error::New("cannot create an XML parser")};
  result.parser = parser.get();
  XML_SetUserData(parser.get(), &result);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetCharacterDataHandler(parser.get(), onText);
  XML_SetXmlDeclHandler(parser.get(), onXmlDecl);
  // The whole text goes in as one final piece, so offsets count from its first byte, and an empty
  // text or an unclosed element is reported as an error.
  if (XML_Parse(parser.get(), xml.data(), int(xml.size()), XML_TRUE) != XML_STATUS_OK) {
    return {{},
            base::Error::New(std::string("not well-formed XML: ") +
                             XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
                             std::to_string(XML_GetCurrentLineNumber(parser.get())))};
  }
  // The parser is freed on return, so the result must not carry a pointer to it.
  result.parser = nullptr;
  if (!result.badEncoding.empty()) {
    return {{}, base::Error::New("encoding " + result.badEncoding + " is not supported")};
  }
  if (result.rootName != "actions") {
    return {{}, base::Error::New("the root element is <" + result.rootName + ">, not <actions>")};
  }
  return {std::move(result), base::Error()};
}

// `xml` without the spans of `found`, each with the line break after it.
std::string withoutMatches(std::string_view xml, const std::vector<Span>& found) {
  std::string out;
  size_t at = 0;
  for (const Span& span : found) {
    // For a span from 10 to 20 with a line break at 20, this copies up to byte 9 and goes on at
    // 21.
    out.append(xml.substr(at, span.begin - at));
    at = span.end;
    if (at < xml.size() && xml[at] == '\n') ++at;
  }
  out.append(xml.substr(at));
  return out;
}

}  // namespace

base::Result<bool> HasUcaAction(std::string_view xml, std::string_view id) {
  base::Result<Scan> found = scan(xml, id);
  // The value is false on an error too; only the error tells an unreadable file from one without
  // the action.
  if (!found.ok()) return {false, found.err};
  return {!found.value.matches.empty(), base::Error()};
}

base::Result<std::string> AddUcaAction(std::string_view xml, std::string_view action, std::string_view id) {
  base::Result<std::string> cleared = RemoveUcaAction(xml, id);
  if (!cleared.ok()) return cleared;
  const std::string& text = cleared.value;
  base::Result<Scan> found = scan(text, id);
  if (!found.ok()) return {"", found.err};
  const Scan& s = found.value;
  std::string out;
  // A root written <actions></actions> has an end tag of its own and takes this branch as well.
  if (s.rootEnd.end > s.rootEnd.begin) {
    // Before </actions>, on a line of its own.
    out = text.substr(0, s.rootEnd.begin);
    out += action;
    out += '\n';
    out += text.substr(s.rootEnd.begin);
  } else {
    // <actions/>: written open, with our action inside.
    std::string_view tag =
        std::string_view(text).substr(s.rootStart.begin, s.rootStart.end - s.rootStart.begin);
    // A start tag without a separate end tag always closes with these two bytes. What stands
    // before them is kept, so "<actions />" becomes "<actions >". Removing the action later leaves
    // the root open, not in its short form.
    tag.remove_suffix(2);  // "/>"
    out = text.substr(0, s.rootStart.begin);
    out += tag;
    out += ">\n";
    out += action;
    out += "\n</actions>";
    out += text.substr(s.rootStart.end);
  }
  return {std::move(out), base::Error()};
}

base::Result<std::string> RemoveUcaAction(std::string_view xml, std::string_view id) {
  base::Result<Scan> found = scan(xml, id);
  if (!found.ok()) return {"", found.err};
  return {withoutMatches(xml, found.value.matches), base::Error()};
}

}  // namespace folderbeacon::link
