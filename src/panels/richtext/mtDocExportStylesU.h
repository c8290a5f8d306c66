#pragma once

// Gives the document exporters the map's document styles: the heading formats
// made from a map's style lines and the shrinking of pictures to a page.

#include "export/mtDocExportersU.h"

// The heading formats of the sheet in aDocStyles (the "MindMapScopeDocStyles"
// lines of a map; a map without lines has the sheet of a new map): for each
// level 1 to 9 with a "heading n" template, the paragraph and character
// formats a document paragraph gets from that template in the editor.
TmtDocHeadingFormats MmDocHeadingFormats(const QStringList& aDocStyles);

// The service of the document exporters made of the two above, to register
// as TmtAppServices::DocExport (lives as long as the program).
ImtDocExportServices* DocExportStylesServices();
