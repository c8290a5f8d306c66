#pragma once

// The start-up trace: with the environment variable BRC_STARTUP_TRACE set, the
// program prints one line to stderr at each step of its start, with the
// milliseconds since the process began (its creation by the kernel, so the
// loading of the libraries is counted) and since the step before, the
// processor time its threads used so far, and its resident memory then and at
// its peak so far:
//
//   startup: main 41.2 ms (+41.2) cpu 30.1 ms rss 12 MiB peak 12 MiB
//   startup: settings 63.0 ms (+21.8) cpu 50.3 ms rss 40 MiB peak 40 MiB
//   ...
//   startup: painted 812.5 ms (+40.1) cpu 640.7 ms rss 140 MiB peak 151 MiB
//
// BRC_STARTUP_TRACE=quit also ends the program, the normal way, once the map
// view named on the command line has been painted the first time (the shell
// watches for it); BRC_STARTUP_TRACE=close first closes that map's tab and
// marks "closed" once the event loop runs again; any other non-empty value
// only prints. Without the variable
// Mark costs one test of a flag.
//
// GUI thread only.

class TmtStartupTrace {
public:
    // True when the variable is set (read once).
    static bool Enabled();
    // True when the program ends after the first paint of the map view.
    static bool QuitAfterPaint();
    // True when the map's tab is closed before the program ends.
    static bool CloseAfterPaint();
    // Prints the line of aStep (a short word without blanks) when enabled.
    static void Mark(const char* aStep);
    // The start is over: later marks print nothing.
    static void Stop();
    // Milliseconds since the process began (from /proc/self/stat, to the
    // clock tick); a process whose start cannot be read counts from the
    // first call.
    static double ElapsedMs();
};
