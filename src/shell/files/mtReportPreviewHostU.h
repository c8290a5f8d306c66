#pragma once

// The print preview window of the report and the map picture: a
// QPrintPreviewDialog as the report exporter's preview host.

class ImtReportPreviewHost;

// The host to register as TmtAppServices::ReportPreview (lives as long as the program).
ImtReportPreviewHost* ReportPreviewHost();
