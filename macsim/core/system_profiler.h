// macsim's system_profiler: `SPDisplaysDataType` in the real tool's text
// layout and, with -json (10.15 and later), its JSON layout, built from the
// window server's result of the last start.
#pragma once

#include <string>
#include <vector>

#include "host.h"
#include "tool_run.h"
#include "window_server.h"

namespace macsim {

// `system_profiler [-json] [-detailLevel mini|basic|full] [DATATYPE...]`.
// SPDisplaysDataType (or no data type) reports the GPU and, under it, each
// display of `modes` (the host's order; the first is the main display):
// name, the backing pixels as "Resolution" (with the size's class, such as
// "(2160p/4K UHD 1 - Ultra High Definition)", or "Retina" for a built-in
// panel), "UI Looks like: W x H @ R.00Hz" and the usual lines; other data
// types print nothing. -json prints {"SPDisplaysDataType": [GPU...]} with
// each display under the GPU's "spdisplays_ndrvs": _name,
// _spdisplays_display-vendor-id and -product-id (lowercase hex),
// _spdisplays_pixels ("3840 x 2160"), _spdisplays_resolution ("1920 x 1080
// @ 60.00Hz"), spdisplays_pixelresolution, spdisplays_main on the main
// display, keys sorted, two-space indentation, `"key" : value`. Before
// 10.15 the tool has no -json: the word is ignored, as an unknown data type
// is, and the text is printed. An unknown option is an error (status 1).
ToolRun runSystemProfiler(const std::vector<std::string>& args, const Host& host,
                          const std::vector<DisplayModes>& modes);

}  // namespace macsim
