// Line pictures of the problem categories, on the same 24-unit square as the inline icons.
export const CATEGORY_ICON_TABLE: Readonly<Record<string, readonly string[]>> = {
  internet: ['M2 9a15 15 0 0 1 20 0', 'M5 12.5a10 10 0 0 1 14 0', 'M8.5 16a5 5 0 0 1 7 0', 'M12 19.5h.01'],
  slow: ['M4 17a8 8 0 1 1 16 0', 'M12 17l-4-5'],
  audio: ['M4 9h4l5-4v14l-5-4H4z', 'M16 9a4 4 0 0 1 0 6', 'M18.5 6.5a8 8 0 0 1 0 11'],
  printer: ['M7 9V4h10v5', 'M5 9h14v7H5z', 'M7 14h10v6H7z'],
  pointer: ['M8 3h8a4 4 0 0 1 4 4v8a6 6 0 0 1-6 6h-4a6 6 0 0 1-6-6V7a4 4 0 0 1 4-4z', 'M12 3v6'],
  bluetooth: ['M7 7l10 10-5 4V3l5 4L7 17'],
  freeform: ['M4 5h16v11H9l-5 4z'],
  camera: ['M4 7h4l2-2h4l2 2h4v12H4z', 'M12 10a3 3 0 1 0 0 6a3 3 0 1 0 0-6'],
  display: ['M3 4h18v12H3z', 'M9 20h6', 'M12 16v4'],
  keyboard: ['M3 7h18v10H3z', 'M7 11h.01M11 11h.01M15 11h.01M8 14h8'],
  driver: ['M7 7h10v10H7z', 'M10 3v4M14 3v4M10 17v4M14 17v4M3 10h4M3 14h4M17 10h4M17 14h4'],
  battery: ['M3 8h16v8H3z', 'M21 11v2', 'M6 11h6v2H6z'],
  hogs: ['M4 20V10', 'M10 20V4', 'M16 20v-7', 'M22 20H2'],
  computer: ['M4 5h16v10H4z', 'M2 19h20'],
  phone: ['M8 3h8v18H8z', 'M11 18h2'],
  storage: ['M4 6h16v5H4z', 'M4 13h16v5H4z', 'M7 8.5h.01M7 15.5h.01'],
  wrench: ['M15 4a5 5 0 0 0-4.6 6.9L4 17.3 6.7 20l6.4-6.4A5 5 0 0 0 20 9l-3 1-2-2 1-3z'],
  speed: ['M4 17a8 8 0 1 1 16 0', 'M12 17l4-6'],
  recover: ['M4 12a8 8 0 1 0 2.3-5.7', 'M4 4v4h4']
};

export const categoryIcon = (id: string) => CATEGORY_ICON_TABLE[id] ?? CATEGORY_ICON_TABLE.wrench;
