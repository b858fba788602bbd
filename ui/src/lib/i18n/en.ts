import { pluralFor } from './plural';

const p = pluralFor('en');

/** Drops blanks at both ends and one final full stop, so a reason reads well after a prefix. */
export function cleanReason(reason: string): string {
  return reason.trim().replace(/\.$/, '');
}

const category = (label: string, hint: string, working: string, fixed: string, stuck: string) => ({
  label,
  hint,
  working,
  fixed,
  stuck
});

export const en = {
  locale: 'en-GB',
  appName: 'Tinkerly',
  healthFlagged: (n: number, possible = false) =>
    possible
      ? p(n, { one: 'Tinkerly noticed a possible problem', other: 'Tinkerly noticed # possible problems' })
      : p(n, { one: 'Tinkerly noticed a problem', other: 'Tinkerly noticed # problems' }),
  healthFlaggedHint: (n: number, possible = false) =>
    possible
      ? p(n, { one: 'Show the possible problem', other: 'Show the possible problems' })
      : p(n, { one: 'Show the problem', other: 'Show the problems' }),
  noticedLabel: 'Tinkerly noticed',
  moreProblems: (n: number) => p(n, { one: '1 more problem', other: '# more problems' }),
  flagReason: (reason: string, possible = false) => (possible ? 'Possible problem: ' : '') + cleanReason(reason),
  checkedAgo: (minutes: number) =>
    minutes < 1 ? 'Checked just now' : p(minutes, { one: 'Checked 1 min ago', other: 'Checked # min ago' }),
  homeTitle: 'What do you need help with?',
  recently: 'Recently',
  describeLabel: 'Something else? Describe it',
  describePlaceholder: 'For example: my emails stopped arriving',
  describeSubmit: 'Ask Tinkerly',
  busy: 'Tinkerly is already working on something. It will be free in a moment.',
  back: 'Back to start',
  done: 'Done',
  workingLead: 'Tinkerly is checking this for you. You can keep using the computer.',
  workingLeadFreeform: 'Tinkerly is looking into what you described.',
  workingLong: 'This one is taking a little longer. Tinkerly is still working, and everything is fine.',
  stop: 'Stop',
  stopped: 'Tinkerly stopped. Anything it changed during that check is put back.',
  workingDoneList: 'Done so far',
  saveReport: 'Save report',
  savedTo: (name: string) => 'Saved to Downloads: ' + name,
  showIn: (os: string) => (os === 'macOS' ? 'Show in Finder' : os === 'Windows' ? 'Show in Explorer' : 'Show in Files'),
  showInFolder: 'Show in folder',
  saveFailed: "The report couldn't be saved. Try again in a moment.",
  fixedTitle: 'Fixed!',
  whatIDid: 'What Tinkerly did',
  healthyTitle: 'Everything looks fine',
  healthyHint: 'If something still feels wrong, restart the computer and try again.',
  notYourFaultTitle: "It's not your computer",
  notYourFaultSteps: 'What you can do',
  providerHint: 'If it keeps happening, call your internet provider and tell them what Tinkerly found.',
  checkAgain: 'Check again',
  needsUserTitle: 'Tinkerly needs one thing from you',
  userStepsTitle: (n: number) => (n === 1 ? 'Try this' : 'Try these steps'),
  osLimit: (os: string) =>
    os + " doesn't let apps change this for you. It's a security protection, so this part is up to you.",
  yes: 'Yes, go ahead',
  no: 'No, leave it',
  declinedTitle: 'OK, Tinkerly left it as it is',
  declinedLead: 'Nothing was deleted or closed.',
  showPassword: 'Show what I typed',
  continue: 'Continue',
  cancel: 'Cancel',
  rebootTitle: 'Almost done: restart needed',
  rebootHint: "Save anything you're working on first. You can also restart later yourself.",
  restartNow: 'Restart now',
  later: 'Later',
  restartFailed: "The computer couldn't be restarted automatically. Please restart it from the Start menu.",
  failedTitle: "Tinkerly couldn't fix this",
  undo: 'Undo changes',
  undoing: 'Undoing changes…',
  undone: 'Everything Tinkerly changed has been put back.',
  undoneTitle: 'Changes undone',
  undoFailed: "Some changes couldn't be undone. Save a report and show it to someone who can help.",
  undoChange: 'Undo this change',
  undoAll: 'Undo all changes',
  otherPrinter: 'A different printer',
  errorTitle: "Tinkerly's helper isn't answering",
  errorHint: 'Restart the computer, then open Tinkerly again.',
  tryAgain: 'Try again',
  chatTitle: 'Ask Tinkerly',
  chatNeedsNet: 'Uses the internet',
  chatOffline: 'Needs the internet, and this computer is offline',
  chatNotSetUp: 'Not set up on this computer yet',
  chatEmpty: "Tell me what's wrong in your own words, and I'll look into it.",
  chatCantNotSetUp: "The assistant isn't set up on this computer yet. The fixes in the list still work.",
  chatCantOffline: "The assistant needs the internet, and this computer is offline. The fixes in the list still work.",
  chatToList: 'Show the list',
  chatStart: 'Tinkerly is looking into it…',
  chatNotSolved: 'Still not solved?',
  chatYou: 'You',
  rowOk: 'OK:',
  rowProblem: 'Problem:',
  chatPlaceholder: 'Describe the problem…',
  chatAnswerPlaceholder: 'Type your answer…',
  chatSend: 'Send',
  chatNew: 'New chat',
  chatQueued: 'Queued',
  chatUnqueue: "Don't send",
  chatSecret: '(hidden)',
  chatWorks: 'It works now',
  chatGlad: "Glad it's working again!",
  orderWorks: 'Thanks',
  orderGlad: 'Glad that was what you needed!',
  replyDone: 'Done, it works now',
  replyNoHelp: "That didn't help",
  replyCantFind: "I can't find the option",
  voice: 'Speak',
  voiceStop: 'Stop listening',
  voiceSetup: (percent: number) => 'Setting up voice input ' + percent + '%',
  voiceListening: 'Listening…',
  voiceBusy: 'Writing down what you said…',
  chatStill: 'Still not working? Tell me more and I will look further.',
  orderStill: 'Not quite? Tell me what you need instead.',
  tellTinkerly: 'Not what you needed? Tell Tinkerly',
  chatLookFurther: 'Tinkerly is looking further…',
  chatEarlier: 'Earlier in this chat',
  stillOffline:
    "To look further, Tinkerly's assistant needs the internet, and it isn't available right now. Restarting the computer fixes many problems; you can also save a report and show it to someone who can help.",
  stillNotSetUp:
    "Tinkerly's assistant isn't set up on this computer yet. Restarting the computer fixes many problems; you can also save a report and show it to someone who can help.",
  stepsTitle: 'What Tinkerly is doing',
  moreOk: (n: number) => p(n, { one: '1 more check was fine', other: '# more checks were fine' }),
  settingsTitle: 'Settings',
  settingsHelper: 'Tinkerly helper',
  settingsInternet: 'Internet',
  internetState: (online = false) => (online ? 'Connected' : 'Offline'),
  settingsBrightness: 'Brighten a very dark screen automatically',
  settingsBrightnessHint: 'When the screen is turned almost all the way down, Tinkerly turns it up a little.',
  settingsBluetooth: 'Warn when Bluetooth is off',
  settingsBluetoothHint: 'Useful if you use a Bluetooth mouse, keyboard or headphones.',
  settingsShare: 'Share Ask Tinkerly conversations to help fix bugs',
  settingsLanguage: 'Language',
  settingsLook: 'Appearance',
  settingsVersion: 'Version',
  settingsTour: 'Introduction',
  showTour: 'Show the tour again',
  settingsLicense: 'Licence',
  sourceCode: 'Source code',
  settingsLicenses: 'Open-source licenses',
  licensesToggle: (shown = false) => (shown ? 'Hide' : 'Show'),
  historyTitle: 'Past fixes',
  historyEmpty: 'Nothing here yet. Fixes and checks will show up here.',
  historyChecked: 'What was checked',
  historyChanged: 'What was changed',
  historySteps: 'Steps suggested',
  details: 'Details',
  bgFixedBanner: (summary: string) => 'While you were away, Tinkerly fixed something: ' + summary,
  firstScan: (n: number) =>
    n === 0
      ? 'Tinkerly checked your computer. Everything looks fine.'
      : p(n, {
          one: 'Tinkerly checked your computer and found 1 thing.',
          other: 'Tinkerly checked your computer and found # things.'
        }),
  fixThem: (fixable: number, total: number) =>
    fixable === total
      ? fixable === 1
        ? 'Let Tinkerly fix it?'
        : 'Let Tinkerly fix them one by one?'
      : p(fixable, {
          one: 'Let Tinkerly fix 1 of them? The rest may be your own choice.',
          other: 'Let Tinkerly fix # of them? The rest may be your own choice.'
        }),
  dismiss: 'Dismiss',
  updateAvailable: 'Update available',
  updateRequired: 'Update required',
  updateNow: 'Update now',
  updating: 'Updating…',
  updateFailed: "The update didn't work.",
  download: 'Download',
  assistNote: 'Tinkerly can do these steps for you. It will move the mouse and type; press Esc to take back control.',
  assistDo: 'Let Tinkerly do it',
  flagFix: 'Fix',
  flagKeep: (deliberate = false) => (deliberate ? 'I did this on purpose' : 'Not now'),
  hidden: (forGood = false) => (forGood ? "Dismissed. It won't show again." : 'Hidden for now.'),
  undoHide: 'Undo',
  settingsDismissed: 'Dismissed problems',
  showAgain: 'Show again',
  notifyFixedTitle: 'Tinkerly fixed a problem',
  notifyProblemTitle: 'Tinkerly found a problem',
  watchStop: 'Stop watching',
  watchDoneTitle: 'Tinkerly finished watching the connection',
  trayTip: (state: string, n: number, possible = false): string =>
    state === 'fixing'
      ? 'Tinkerly is fixing something'
      : state === 'problem'
        ? en.healthFlagged(n, possible)
        : 'Tinkerly: everything looks OK',
  today: 'Today',
  yesterday: 'Yesterday',
  seeAll: 'See all',
  reportHeader: 'Tinkerly report',
  reportProblem: 'Problem area',
  reportComputer: 'Computer',
  reportSystem: 'System',
  reportWrong: 'What was wrong',
  reportDid: 'What Tinkerly did',
  reportChecked: 'Also checked',

  categories: {
    internet: category('Internet', "Wi-Fi or web pages don't work", 'Checking the internet connection', 'The internet works again', 'Tips for the internet'),
    slow: category('Slow computer', 'Everything takes ages', 'Looking for what slows the computer down', 'The computer should be faster now', 'Tips for a slow computer'),
    audio: category('Sound', 'No sound, or the microphone is silent', 'Checking the sound', 'The sound works again', 'Tips for the sound'),
    printer: category('Printer', "The printer doesn't print", 'Checking the printer', 'The printer works again', 'Tips for the printer'),
    pointer: category('Mouse', 'The mouse or touchpad misbehaves', 'Checking the mouse and touchpad', 'The mouse works again', 'Tips for the mouse'),
    bluetooth: category('Bluetooth', "A Bluetooth device won't connect", 'Checking Bluetooth', 'Bluetooth works again', 'Tips for Bluetooth'),
    freeform: category('Something else', 'Describe it in your own words', 'Looking into it', 'Sorted', 'Tips'),
    info: category('About this computer', 'What this computer has inside', 'Collecting information about the computer', 'Here is what Tinkerly found', 'About this computer'),
    hogs: category('Busy apps', 'Find apps that use a lot of power', 'Looking for apps that keep the computer busy', 'The busy app has been dealt with', 'Tips for busy apps'),
    storage: category('Disk space', 'The disk is full', 'Checking the disk space', 'Space has been freed up', 'Tips for disk space'),
    computer: category('Whole computer', 'A general check-up', 'Checking the whole computer', 'The computer has been tidied up', 'Tips for the computer'),
    battery: category('Battery', 'The battery runs down quickly', 'Checking the battery', 'The battery settings have been improved', 'Tips for the battery'),
    camera: category('Camera', "The camera doesn't show a picture", 'Checking the camera', 'The camera works again', 'Tips for the camera'),
    display: category('Screen', 'The screen is too dark, blurry or wrong', 'Checking the screen', 'The screen looks right again', 'Tips for the screen'),
    keyboard: category('Keyboard', 'Keys type the wrong thing', 'Checking the keyboard', 'The keyboard works again', 'Tips for the keyboard'),
    driver: category('Devices', "A device isn't recognised", 'Checking the devices', 'The device works again', 'Tips for devices'),
    recover: category('Lost file', 'Find a deleted or missing file', 'Looking for the file', 'The file is back', 'Tips for lost files'),
    first_scan: category('Quick check', 'A first look at the whole computer', 'Taking a first look at the computer', 'The first check is done', 'Tips from the first check')
  },
  otherCategory: {
    hint: 'Something on the computer',
    working: 'Looking into it',
    fixed: 'Sorted',
    stuck: 'Tips'
  },
  android: {
    undone: 'Everything Tinkerly changed on this phone has been put back.',
    undoFailed: "Some changes couldn't be undone. Restart the phone and check the settings.",
    chatNotSolved: 'Still not solved?',
    describePlaceholder: 'For example: my phone gets hot',
    notYourFaultTitle: "It's not your phone",
    healthyHint: 'If something still feels wrong, restart the phone and try again.',
    providerHint: 'If it keeps happening, call your mobile provider and tell them what Tinkerly found.',
    errorHint: 'Close Tinkerly completely, then open it again.',
    chatOffline: 'Needs the internet, and this phone is offline',
    chatCantOffline: 'The assistant needs the internet, and this phone is offline.'
  },
  mobile: {
    link: {
      button: 'Check this phone on the computer',
      buttonIos: 'Check this iPhone on a Mac',
      title: 'Check the phone',
      titleIos: 'Check the iPhone',
      opening: 'Opening the check on the computer…',
      openingIos: 'Opening the check on the Mac…',
      opened: 'The check is open on the computer.',
      openedIos: 'The check is open on the Mac.',
      seen: 'The computer can see this phone.',
      seenIos: 'The Mac can see this iPhone.',
      checking: 'The computer is checking the phone…',
      failed: "The check didn't work. Try again.",
      cable: 'Connect the phone to the computer with its cable.',
      fallback: 'Open Tinkerly on the computer and choose Phone.',
      fallbackIos: 'Open Tinkerly on the Mac and choose Phone.',
      get: 'Get Tinkerly for the computer',
      steps: 'How it works'
    },
    nudgeIos: 'Tinkerly for iPhone can do more with a Mac nearby.',
    nudgeAndroid: 'Tinkerly can do more when you allow it in the settings.',
    nudgeHow: 'How?',
    tourSteps: [
      { icon: 'chat', title: 'Tell Tinkerly what is wrong', body: 'Write it in your own words. Tinkerly looks into it and explains what to do.' },
      { icon: 'wrench', title: 'Pick a problem', body: 'Common problems are in the list, one tap away.' },
      { icon: 'lock', title: 'Your phone stays yours', body: 'Tinkerly only changes something after you say yes.' }
    ],
    consentTitle: 'Tinkerly uses an AI assistant',
    consent: 'What you write is sent to the assistant to find a solution. Nothing else on the phone is sent.',
    consentYes: 'OK, continue',
    privacy: 'Privacy',
    email: 'E-mail address',
    sendCode: 'Send code',
    codeSent: (email: string) => 'Enter the 6-digit code we sent to ' + email + '.',
    code: 'Code',
    verify: 'Confirm',
    otherEmail: 'Use a different e-mail address',
    errors: {
      invalid_email: "That e-mail address doesn't look right.",
      bad_code: "That code isn't right. Check it and try again.",
      code_expired: 'The code has expired. Ask for a new one.',
      too_many: 'Too many tries. Wait a few minutes and try again.',
      limit: "You've reached today's limit. Try again tomorrow.",
      try_later: 'Something went wrong. Try again later.',
      invite_required: 'Tinkerly needs an invitation for now.'
    }
  },
  phone: {
    offer: 'Let Tinkerly help with more phone settings?',
    setUp: 'Set up',
    later: 'Later',
    title: 'More help on this phone',
    helper: 'Tinkerly helper',
    usage: 'Usage access',
    on: 'On',
    off: 'Off',
    disclosure: 'Tinkerly uses this only to find apps that drain the battery or fill the storage. Nothing leaves the phone.',
    restricted: 'Android blocks this setting for apps not from the Play Store. Allow restricted settings first.',
    openAppInfo: 'Open app info',
    helperStep: 'Turn on Tinkerly helper in the list.',
    agree: 'Agree',
    usageLead: 'To see which apps use the battery, Tinkerly needs usage access.',
    usageStep: 'Find Tinkerly in the list and turn on "Permit usage access".',
    openUsage: 'Open usage access'
  },
  nav: { fix: 'Fix a problem', chat: 'Ask Tinkerly', past: 'Past fixes', settings: 'Settings', label: 'Main menu' },
  health: { ok: 'Everything looks OK', fixing: 'Fixing…' },
  speed: {
    title: 'Internet speed',
    down: 'Download',
    latency: 'Response time',
    signal: 'Wi-Fi signal',
    band: 'Wi-Fi band',
    crowd: 'Neighbouring networks',
    failed: 'The speed could not be measured',
    mbps: (v: string | number) => v + ' Mbps',
    ms: (v: string | number) => v + ' ms',
    ghz: (band: string | number, channel: string | number) => band + ' GHz · channel ' + channel,
    before: (v: string) => 'before ' + v
  },
  report: {
    action: 'Report a problem',
    comment: 'What went wrong?',
    sent: 'What is sent',
    send: 'Send',
    done: 'Sent. Thank you.',
    rateLimited: 'Too many reports today. Try again tomorrow.',
    failed: 'Could not send. Check the internet and try again.'
  },
  router: {
    loggedIn: 'Logged in to the router.',
    typed: 'I typed the new Wi-Fi password.',
    cancel: "Don't change the Wi-Fi password.",
    wrong: 'The router did not accept that password. Check the sticker on the router and try again.'
  },
  voiceError: {
    no_mic: 'No microphone found',
    mic_denied: "Tinkerly can't hear the microphone. Allow it in your privacy settings",
    offline: 'Connect to the internet once to set up voice input',
    download: "Couldn't set up voice input. Try again",
    nothing: "Didn't catch that. Try again",
    failed: "Voice input didn't work. Try again"
  },
  helperState: { checking: 'Checking…', pipe: 'Running', mock: 'Demo mode (not a real repair)', none: 'Not running' },
  looks: { system: 'System', light: 'Light', dark: 'Dark' },
  tour: {
    label: 'Introduction',
    steps: [
      { icon: 'wave', title: 'Hello, this is Tinkerly', body: 'Tinkerly fixes everyday computer problems for you. It explains what it does and changes nothing without asking.' },
      {
        icon: 'wrench',
        title: 'Pick a problem',
        body: (n: number) =>
          'Click a problem in the list. The keyboard works too: ' +
          (n === 1 ? 'key 1 picks it' : 'keys 1 to ' + n + ' pick a row') +
          ', Tab moves and Enter chooses.'
      },
      { icon: 'chat', title: 'Or just ask', body: 'Describe the problem in your own words and Tinkerly looks into it.' },
      { icon: 'speed', title: 'Check the Wi-Fi speed', body: 'See how fast the internet really is, and whether the Wi-Fi is the reason.' },
      { icon: 'undo', title: 'Everything can be undone', body: 'Under Past fixes you can put back every change Tinkerly made.' }
    ],
    step: (step: number, total: number) => 'Step ' + step + ' of ' + total,
    skip: 'Skip',
    back: 'Back',
    next: 'Next',
    finish: 'Start using Tinkerly',
    language: { title: 'Which language would you like?' },
    brightness: { title: 'Should Tinkerly brighten the screen when it is very dark?', yes: 'Yes', no: 'No, leave it' },
    bluetooth: { title: 'Should Tinkerly warn you when Bluetooth is off?', yes: 'Yes', no: 'No' },
    share: {
      title: 'Help make Tinkerly better',
      body: 'When you chat with Tinkerly, the conversation can be shared with the team to fix mistakes. You can change this later in Settings.',
      switch: 'Share conversations'
    },
    tray: {
      title: 'Keep Tinkerly next to the clock?',
      yes: 'Yes, show it',
      no: 'No, thanks',
      working: 'One moment…',
      done: 'Done. Tinkerly is now next to the clock.',
      failed: "That didn't work. You can do it yourself:",
      manual: 'Click {ui:tray_chevron} next to the clock and drag the Tinkerly icon onto the taskbar.',
      picture: 'The Tinkerly icon next to the clock',
      mac: {
        title: 'Tinkerly lives in the menu bar',
        where: 'Look for the Tinkerly icon at the top right of the {ui:menu_bar} menu bar.',
        missing: "Can't see it? The menu bar may be full. Close an app's icon to make room.",
        notch: 'On a Mac with a notch, some icons hide behind the camera. Make the menu bar less crowded to see it.',
        picture: 'The Tinkerly icon in the menu bar'
      },
      linux: {
        title: 'Tinkerly sits in the system tray',
        gnome: 'GNOME needs the "AppIndicator" extension to show the Tinkerly icon.',
        kde: 'Find the Tinkerly icon in the system tray at the bottom right.',
        other: 'Find the Tinkerly icon in the system tray of your desktop.',
        none: "This desktop has no system tray. Open Tinkerly from the app menu instead.",
        gnomeNone: 'Without the extension, open Tinkerly from the app menu.'
      }
    }
  },
  phoneCheck: {
    tile: 'Phone',
    titleTile: 'Check a phone',
    titleIos: 'Checking the iPhone',
    title: 'Checking the phone',
    plugIos: 'Connect the iPhone to this computer with its cable.',
    plug: 'Connect the phone to this computer with its cable.',
    usb: 'On the phone, allow the connection when it asks, and choose "File transfer".',
    either: 'Connect an Android phone or an iPhone with its cable.',
    steps: 'Steps',
    stepIos: 'iPhone: unlock it and tap "Trust" when it asks.',
    stepsAndroid: [
      'Unlock the phone.',
      'Pull down from the top of the screen and tap the USB notification.',
      'Choose "File transfer".'
    ],
    macOnly: 'An iPhone can only be checked from a Mac.',
    checked: 'What was checked',
    again: 'Check again'
  },
  recover: {
    title: 'Find a lost file',
    query: 'Name of the file, or part of it',
    where: 'Where was it?',
    search: 'Search',
    searching: 'Searching…',
    found: (n: number) => p(n, { one: '1 match', other: '# matches' }),
    restore: 'Restore',
    restoring: 'Restoring…',
    restoreLabel: (name: string) => 'Restore ' + name,
    copied: (place: string) => 'Copied to Desktop › ' + place,
    files: (n: number) => p(n, { one: '1 file', other: '# files' }),
    folder: 'Folder',
    preview: 'Preview',
    held: (name: string) => 'What ' + name + ' held',
    more: (n: number) => p(n, { one: '1 more', other: '# more' }),
    emptyFolder: 'This folder is empty.',
    showAll: (n: number | string) => 'Show all ' + n,
    stoppedCopy: 'Stopped. The partial copy was removed.',
    earlier: 'Earlier copies',
    fhPoint: 'File History copy',
    showMissing: "Show what's missing here",
    comparing: 'Comparing with the earlier copy…',
    missing: (n: number) => p(n, { one: '1 item is missing here', other: '# items are missing here' }),
    missingNone: 'Nothing is missing here.',
    undo: 'Undo',
    undoing: 'Undoing…',
    truncated: 'There are more matches. Type more of the name to narrow them down.',
    none: 'Tinkerly found no copy of that file',
    noneHdd: 'No copy found, but the file may still be on the disk',
    ssd: 'This computer has an SSD, which clears deleted files quickly. A recovery tool is unlikely to help.',
    hddSteps: (drive: string) => [
      'Use the computer as little as possible: new files can overwrite the deleted one.',
      'Open {ui:store} Microsoft Store and get Microsoft\'s free app “Windows File Recovery”.',
      'Plug in a USB stick or another drive. Recover to that drive, never to ' + drive + '.',
      'Right-click {ui:start} Start, choose “Terminal (Admin)” and type this (E: is the USB drive):'
    ],
    copy: 'Copy',
    copiedCmd: 'Copied',
    fhUnreachable: 'File History is switched on, but its drive is not connected. Connect it and search again.',
    fhNext: 'Next time: File History',
    fhOpen: 'Open File History',
    fhAsk: 'File History keeps copies of your files so you can get them back. Turn it on?',
    fhFailed: "File History settings couldn't be opened.",
    onedrive: (business = false) =>
      'Your Desktop and Documents are kept in OneDrive. Deleted OneDrive files stay in its online recycle bin for ' +
      (business ? '93' : '30') +
      ' days.',
    onedriveSteps: (business = false) => [
      'Click “Open OneDrive” and sign in if asked.',
      'Click {ui:recycle_bin} Recycle bin in the left pane.',
      'Select the file and click {ui:restore} Restore.',
      ...(business
        ? ['Not there? Click “Second-stage recycle bin” at the bottom of that page, or ask your IT department.']
        : [])
    ],
    onedriveOpen: 'Open OneDrive',
    winfrMore: 'If that finds nothing, try the slower, more thorough search:',
    winfrWhere: 'The recovered files appear in a folder named “Recovery” on the USB drive.',
    units: ['bytes', 'KB', 'MB', 'GB', 'TB'],
    google: 'Google Drive keeps deleted files in its bin for 30 days.',
    googleOpen: 'Open Google Drive',
    dropbox: 'Dropbox keeps deleted files for at least 30 days.',
    dropboxOpen: 'Open Dropbox',
    macNone: 'Without Time Machine, macOS has no copy of deleted files.',
    linuxNone: 'Without a backup, deleted files are usually gone on this system.',
    icloud: 'iCloud Drive keeps deleted files in “Recently Deleted” for 30 days.',
    icloudOpen: 'Open iCloud Drive',
    tmUnreachable: 'Time Machine is on, but its disk is not connected. Connect it and search again.',
    tmNext: 'Next time: Time Machine',
    tmOpen: 'Open Time Machine settings',
    tmAsk: 'Time Machine keeps copies of your files so you can get them back. Set it up?',
    tmFailed: "Time Machine settings couldn't be opened.",
    fdaTitle: 'Tinkerly needs Full Disk Access',
    fdaWhy: 'macOS only lets Tinkerly look in the Trash and in backups with Full Disk Access.',
    fdaSteps: [
      'Open {ui:settings} System Settings › Privacy & Security › Full Disk Access.',
      'Turn on {ui:switch} Tinkerly.',
      'Come back here and search again.'
    ],
    fdaOldSteps: [
      'Open System Preferences › Security & Privacy › Privacy.',
      'Click {ui:lock} the padlock and enter your password.',
      'Choose Full Disk Access and tick {ui:checkbox} Tinkerly.'
    ],
    fdaOpen: 'Open the settings',
    chatNo: "Tinkerly couldn't find that file. Describe where you last saw it, and it will look further.",
    folders: { anywhere: 'Anywhere', desktop: 'Desktop', documents: 'Documents', downloads: 'Downloads', pictures: 'Pictures' },
    source: {
      restore_point: (date: string) => 'Restore point · ' + date,
      recycle_bin: (date: string) => 'Recycle Bin · deleted ' + date,
      file_history: (date: string) => 'File History · ' + date,
      dropbox_cache: (date: string) => 'Dropbox · ' + date,
      trash: (date: string) => 'Trash · deleted ' + date,
      time_machine: (date: string) => 'Time Machine · ' + date,
      snapshot: (date: string) => 'Snapshot · ' + date
    }
  },
  outcome: {
    fixed: 'Fixed',
    healthy: 'All fine',
    not_your_fault: 'Not your computer',
    needs_user: 'Waiting for you',
    needs_reboot: 'Needs restart',
    failed: 'Not fixed',
    stopped: 'Stopped',
    undone: 'Undone'
  },
  account: {
    label: 'Account',
    title: 'Sign in to use Ask Tinkerly',
    signIn: 'Sign in',
    waiting: 'Finish signing in in your browser.',
    openAgain: 'Open the browser again',
    expired: 'The sign-in link expired.',
    unreachable: "Can't reach Tinkerly right now.",
    codeDisabled: "This account's invite code no longer works.",
    other: 'Use a different account',
    plan: 'Plan',
    upgrade: 'Upgrade',
    usage: (used: number, limit: number, reset: string) =>
      used + ' of ' + p(limit, { one: '1 question', other: '# questions' }) + ' this month, resets ' + reset,
    computer: 'This computer',
    signOut: 'Sign out',
    delete: 'Delete account',
    deleteButton: 'Delete',
    deleteWarn: 'This deletes your account and your conversations for good. It cannot be undone.',
    deleteYes: 'Delete for good',
    deleteFailed: "The account couldn't be deleted. Try again later.",
    plans: { free: 'Free' }
  },
  a11y: {
    title: 'Allow Tinkerly to help with the controls',
    why: 'To click and type for you, Tinkerly needs the Accessibility permission of macOS.',
    steps: [
      'Open {ui:settings} System Settings › Privacy & Security › Accessibility.',
      'Turn on {ui:switch} Tinkerly.',
      'Come back to Tinkerly.'
    ],
    oldSteps: [
      'Open System Preferences › Security & Privacy › Privacy › Accessibility.',
      'Click {ui:lock} the padlock and enter your password.',
      'Tick {ui:checkbox} Tinkerly. If it is missing, add it with {ui:add}.'
    ],
    open: 'Open the settings',
    didIt: 'I did it',
    notNow: 'Not now',
    checking: 'Checking…',
    restartWhy: 'macOS applies the permission after Tinkerly restarts.',
    readd: 'Remove Tinkerly from the list and add it again.',
    restart: 'Restart Tinkerly',
    outside: (place: string) => 'This Tinkerly runs from ' + place + ', not from Applications.',
    eject: (names: string) => 'Eject the Tinkerly disk images first: ' + names + '.',
    copies: (places: string) => 'Pick Tinkerly in Applications, not ' + places + '.',
    mac: {
      settings: 'System Settings',
      privacySecurity: 'Privacy & Security',
      accessibility: 'Accessibility',
      fullDiskAccess: 'Full Disk Access',
      prefs: 'System Preferences',
      securityPrivacy: 'Security & Privacy',
      securityPrivacy12: 'Security & Privacy',
      privacyTab: 'Privacy'
    }
  },
  setup: {
    title: 'Set up Tinkerly',
    missing: 'Tinkerly needs to set up its helper. macOS will ask for your password.',
    outdated: 'Tinkerly needs to update its helper. macOS will ask for your password.',
    prompt: 'Tinkerly needs to set up its helper.',
    ok: 'Set up',
    later: 'Not now',
    working: 'Setting up…',
    failed: (error: string) => "The helper couldn't be set up: " + error,
    uninstallMenu: 'Uninstall Tinkerly…',
    uninstallTitle: 'Uninstall Tinkerly?',
    uninstallBody: 'Tinkerly and its helper are removed from this Mac. Your past fixes are deleted too.',
    uninstall: 'Uninstall',
    uninstallPrompt: 'Tinkerly wants to remove itself and its helper.',
    uninstallFailed: (error: string) => "Tinkerly couldn't be removed: " + error
  },
  tray: { open: 'Open Tinkerly', fix: 'Fix internet', quit: 'Quit' },
  actionStatus: { applied: '', failed: " (didn't work)", rolled_back: ' (undone)', skipped: ' (skipped)', pending: '' }
};

// The other languages fill the same shape with their own words, so texts are typed as plain strings.
type Widen<T> = T extends string
  ? string
  : T extends (...args: infer A) => infer R
    ? (...args: A) => Widen<R>
    : T extends object
      ? { [K in keyof T]: Widen<T[K]> }
      : T;
export type Strings = Widen<typeof en>;
