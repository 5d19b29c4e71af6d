'use strict';

// Prints the medians of halvemont-window-bench runs as one table per build:
//
//   node summary.js LABEL=run1.json,run2.json [LABEL=...]
//
// Each run's JSON comes from --benchmark_out=FILE --benchmark_format=json.
// The window-to-Chromium ratio is taken within each run (the two sides are
// interleaved there), then its median over the runs.

const fs = require('node:fs');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// The repetitions of one run, by benchmark: milliseconds and UI stalls.
function repetitions(file) {
  const byName = {};
  for (const b of JSON.parse(fs.readFileSync(file, 'utf8')).benchmarks) {
    if (b.run_type !== 'iteration' || b.error_occurred) continue;
    const [side, what, scale] = /^BM_(\w+?)_(start_up|mark_paid)\/(\d+)/.exec(b.name).slice(1);
    const key = what + '/' + scale;
    byName[key] ??= { window: [], chromium: [], blocked: [], longest: [] };
    byName[key][side].push(b.real_time);
    if (side === 'window') {
      byName[key].blocked.push(b.ui_blocked_ms);
      byName[key].longest.push(b.ui_longest_ms);
    }
  }
  return byName;
}

for (const arg of process.argv.slice(2)) {
  const [label, files] = arg.split('=');
  const runs = files.split(',').map(repetitions);
  console.log('== ' + label + ' (' + runs.length + ' runs)');
  console.log('case            window ms  chromium ms  ratio  ui blocked ms  longest stall ms');
  for (const key of Object.keys(runs[0]).sort()) {
    const all = (field) => runs.flatMap((r) => r[key]?.[field] ?? []);
    const ratios = runs.filter((r) => r[key]?.window.length && r[key]?.chromium.length)
      .map((r) => median(r[key].window) / median(r[key].chromium));
    console.log([key.padEnd(14), median(all('window')).toFixed(0).padStart(10),
      median(all('chromium')).toFixed(0).padStart(12), median(ratios).toFixed(2).padStart(6),
      median(all('blocked')).toFixed(0).padStart(14), median(all('longest')).toFixed(0).padStart(17),
    ].join(' '));
  }
}
