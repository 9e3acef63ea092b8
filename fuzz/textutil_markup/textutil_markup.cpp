// Article markup and phrases through every text helper.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "textutil/TextUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString text(reinterpret_cast<const char*>(data), static_cast<int>(size));

  ExtractBetween(text, "<AUTEUR>", "</AUTEUR>");
  CString cut = text;
  for (int i = 0; i <= cut.GetLength() && !CutBetween(cut, "<L>", "</L>").IsEmpty(); ++i) {
  }
  GetAttributeValue(text, "src=", '"', '"');
  CString work = text;
  FoldAccents(work);
  work = text;
  StripTagsExcept(work, "BR>");
  work = text;
  StripTags(work);
  CStringArray names;
  names.Add("FONT");
  work = text;
  StripNamedTags(work, names);
  work = text;
  MarkupToPlain(work);
  work = text;
  MarkupToSearchKey(work);
  work = text;
  RemoveTagPairs(work, "<A", "</A>");
  CStringArray out;
  CollectBetween(text, "<", ">", out);
  work = text;
  MarkRomanNumerals(work);
  if (size <= 256) WordCombinations(text, out);
  int first = 0, last = 0;
  ParseDateRange(text, &first, &last);
  double a = 0, b = 0;
  ParseDateRange(text, &a, &b);
  out.RemoveAll();
  SplitFields(text, out, ',');
  CStringArray others;
  work = text;
  SplitAssignments(work, out, others);
  CPtrArray nested;
  ParseNestedList(nested, text);
  for (int i = 0; i < nested.GetSize(); ++i) delete static_cast<CStringArray*>(nested[i]);
  CUIntArray numbers;
  ParseUIntList(numbers, text);
  ApplyResourceFormat(text);
  work = text;
  TruncateAtWord(work, 10);
  work = text;
  GetHrefValue(work);
  GetLinkText(text);
  ContainsWholeWord(text, "de");
  MatchCode(text, "ABCD");
  RomanValue(text, &first);
  CompareFolded(text, "abc", 0);
  TrimSeparatorsAfterElision(text);
  CByteArray bytes;
  StringToByteArray(bytes, text);
  std::free(ByteArrayToBuffer(bytes));
  return 0;
}
