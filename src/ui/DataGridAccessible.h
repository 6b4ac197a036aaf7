#pragma once

// How screen readers see a DataGrid: a table whose first row is the column
// titles. A title is a column header with a press action (the title click,
// so a screen reader can sort) and is read by its spoken title; cells are
// read as they are shown, and only while the grid itself is shown.
namespace DataGridAccessible {

// Makes this the accessible of every DataGrid; once is enough.
void install();

} // namespace DataGridAccessible
