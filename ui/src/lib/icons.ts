// Small line icons on a 24-unit square, drawn with stroked paths.
export const ICON_TABLE: Readonly<Record<string, readonly string[]>> = {
  add: ['M4 4h16v16H4z', 'M12 8v8', 'M8 12h8'],
  checkbox: ['M4 4h16v16H4z', 'M8 12l3 3 5-6'],
  lock: ['M6 11h12v9H6z', 'M8 11V8a4 4 0 0 1 8 0v3'],
  site_lock: ['M6 11h12v9H6z', 'M8 11V8a4 4 0 0 1 8 0v3', 'M12 15v2'],
  switch: ['M7 7h10a5 5 0 0 1 0 10H7A5 5 0 0 1 7 7z', 'M17 10a2 2 0 1 0 0 4a2 2 0 1 0 0-4'],
  settings: [
    'M12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6',
    'M12 3v3M12 18v3M3 12h3M18 12h3M5.6 5.6l2.1 2.1M16.3 16.3l2.1 2.1M5.6 18.4l2.1-2.1M16.3 7.7l2.1-2.1'
  ],
  start: ['M4 4h7v7H4z', 'M13 4h7v7h-7z', 'M4 13h7v7H4z', 'M13 13h7v7h-7z'],
  store: ['M5 8h14l-1 12H6z', 'M9 8V6a3 3 0 0 1 6 0v2'],
  recycle_bin: ['M5 7h14', 'M9 7V4h6v3', 'M7 7l1 13h8l1-13'],
  restore: ['M4 12a8 8 0 1 0 2.3-5.7', 'M4 4v4h4'],
  tray_chevron: ['M6 15l6-6 6 6'],
  menu_bar: ['M3 5h18v14H3z', 'M3 9h18'],
  apple_menu: ['M12 7c-4 0-6 3-6 6.5S8 21 10 21c1 0 1.3-.5 2-.5s1 .5 2 .5c2 0 4-4 4-7.5S16 7 12 7z', 'M12 7c0-2 1-3.5 3-4'],
  control_center: ['M6 4h12a3 3 0 0 1 0 6H6a3 3 0 0 1 0-6z', 'M16 7h.01', 'M6 14h12a3 3 0 0 1 0 6H6a3 3 0 0 1 0-6z', 'M8 17h.01'],
  quick_settings: ['M3 10a13 13 0 0 1 12 0', 'M6 13a8 8 0 0 1 6 0', 'M15 15h2l3-3v10l-3-3h-2z'],
  system_menu: ['M3 10a13 13 0 0 1 12 0', 'M6 13a8 8 0 0 1 6 0', 'M15 15h2l3-3v10l-3-3h-2z'],
  privacy: ['M8 13V6a1.5 1.5 0 0 1 3 0v5', 'M11 11V4.5a1.5 1.5 0 0 1 3 0V11', 'M14 11V6a1.5 1.5 0 0 1 3 0v7c0 4-2.5 7-6 7-3 0-4.5-2-6-5l-1.5-3a1.5 1.5 0 0 1 2.6-1.5L8 13'],
  device_manager: ['M7 7h10v10H7z', 'M10 3v4M14 3v4M10 17v4M14 17v4M3 10h4M3 14h4M17 10h4M17 14h4'],
  wifi: ['M2 9a15 15 0 0 1 20 0', 'M5 12.5a10 10 0 0 1 14 0', 'M8.5 16a5 5 0 0 1 7 0', 'M12 19.5h.01'],
  bluetooth: ['M7 7l10 10-5 4V3l5 4L7 17'],
  sound: ['M4 9h4l5-4v14l-5-4H4z', 'M16 9a4 4 0 0 1 0 6', 'M18.5 6.5a8 8 0 0 1 0 11'],
  plus: ['M12 5v14', 'M5 12h14']
};
