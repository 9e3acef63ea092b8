#pragma once
// Table pages: the HTML subset of the table files turned into the markup of
// the tagged-text engine, with the first table's cells kept as plain text
// for copying as a table. What is kept: tables (BORDER, WIDTH in pixels,
// COLSPAN, ROWSPAN; TH as bold cells; a CAPTION above its table), line
// breaks and paragraphs, headings H1 to H6, bold, italic, underline,
// superscripts and subscripts, list items, and entities. The HEAD (its
// TITLE gives the page's title), scripts, styles, comments and every other
// tag are left out; their text stays.

#include <vector>

#include "mfc/CString.h"

struct QVHtmlPage {
  CString strMarkup;
  CString strTitle;
  // The first table's rows of cells, as plain text (no nested table's).
  std::vector<std::vector<CString>> rows;
  // The largest WIDTH of a table, 0 when none is given.
  int nTableWidth = 0;
};

QVHtmlPage ConvertHtmlPage(const CString& html);

// The table as the copy's "Csv" data: the title line, an empty line, then
// one line per row with the cells separated by ";" (a ";" or a line break
// inside a cell becomes a blank).
CString CsvOfRows(const CString& title, const std::vector<std::vector<CString>>& rows);
