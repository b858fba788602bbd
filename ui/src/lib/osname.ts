// The system's own name as texts mention it, and which question kinds ask for a secret.
const NAMES: Record<string, string> = { windows: 'Windows', macos: 'macOS', linux: 'Linux', android: 'Android', ios: 'iOS' };

export const osName = (os: string) => NAMES[os] ?? 'Windows';

/** Passwords and PINs are typed hidden and never shown back in a chat turn. */
export const secretKind = (kind: string) => kind.includes('password') || kind.includes('pin');
