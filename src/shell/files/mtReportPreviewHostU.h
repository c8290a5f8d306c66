#pragma once

// The print preview window of the report and the map picture: registers a
// QPrintPreviewDialog as TmtReportExporter's preview host.

void RegisterReportPreviewHost();
