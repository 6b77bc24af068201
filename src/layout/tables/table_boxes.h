#pragma once

#include <memory>

#include "layout/cascade/style_ref.h"

namespace torvi {

class HtmlElement;
class LayoutBox;
class LayoutContent;

// By the time a table is measured or laid out, generated wrappers have made its boxes nest properly: captions, columns
// and row groups in the table, rows in row groups, cells in rows. Walk them with FirstChildBox and NextSiblingBox.

/// The content of a box whose display is table or inline-table.
std::unique_ptr<LayoutContent> CreateTableContent(const LayoutProperties& style);

/// The box of a caption, column, column group, row group, row or cell. Captions and cells hold a Container.
std::unique_ptr<LayoutBox> CreateTablePartBox(HtmlElement& element, StyleRef style);

}  // namespace torvi
