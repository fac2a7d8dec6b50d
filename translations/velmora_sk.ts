<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sk">
<context>
    <name></name>
    <message id="desktop.generic.name">
        <source>Internet Radio</source>
        <extracomment>Generic name of the program in the desktop&apos;s application menu</extracomment>
        <translation>Internetové rádio</translation>
    </message>
    <message id="desktop.comment">
        <source>Slovak and Czech public radio in the tray</source>
        <extracomment>Comment of the program in the desktop&apos;s application menu, and the one-line summary in software centres</extracomment>
        <translation>Slovenský a český verejnoprávny rozhlas v paneli</translation>
    </message>
    <message id="desktop.keywords">
        <source>radio;stream;music;</source>
        <extracomment>Search words for the program in the desktop&apos;s application menu: words separated by semicolons, with a semicolon at the end</extracomment>
        <translation>rádio;stream;hudba;</translation>
    </message>
    <message id="desktop.control.keywords">
        <source>radio;play;stop;Velmora;</source>
        <extracomment>Search words for the companion control (Play or Stop Radio) in the desktop&apos;s application menu: words separated by semicolons, with a semicolon at the end</extracomment>
        <translation>rádio;prehrať;zastaviť;Velmora;</translation>
    </message>
    <message id="metainfo.description">
        <source>Velmora plays the live streams of fourteen public radio stations, seven Slovak and seven Czech, from an icon in the desktop&apos;s tray, and shows the song that is on air.</source>
        <extracomment>Software centres: the first paragraph of the program&apos;s description</extracomment>
        <translation>Velmora prehráva živé vysielanie štrnástich verejnoprávnych rozhlasových staníc, siedmich slovenských a siedmich českých, z ikony v paneli pracovnej plochy a ukazuje pieseň, ktorá práve hrá.</translation>
    </message>
    <message id="metainfo.feature.controls">
        <source>Start, stop and switch stations from the tray menu, from two global keyboard shortcuts and from the media keys</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Spúšťajte, zastavujte a prepínajte stanice z ponuky v paneli, dvoma globálnymi klávesovými skratkami a mediálnymi klávesmi</translation>
    </message>
    <message id="metainfo.feature.song">
        <source>The song on air in the menu and in the desktop&apos;s now-playing display, with an optional notification for each new song</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Práve hraná pieseň v ponuke aj v prehľade prehrávania pracovnej plochy, voliteľne s upozornením na každú novú pieseň</translation>
    </message>
    <message id="metainfo.feature.copy">
        <source>Copy the song, or search it on Spotify</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Skopírujte pieseň alebo ju vyhľadajte na Spotify</translation>
    </message>
    <message id="metainfo.feature.quality">
        <source>Normal or high stream quality</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Normálna alebo vysoká kvalita streamu</translation>
    </message>
    <message id="metainfo.feature.commands">
        <source>Commands for scripts and voice assistants: play a station, stop, toggle, and print the song on air</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Príkazy pre skripty a hlasových asistentov: prehrať stanicu, zastaviť, prepnúť a vypísať práve hranú pieseň</translation>
    </message>
    <message id="metainfo.feature.control">
        <source>A companion launcher that plays the last station or stops the radio</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Sprievodný spúšťač, ktorý prehrá poslednú stanicu alebo zastaví rádio</translation>
    </message>
    <message id="metainfo.screenshot.menu">
        <source>The tray menu with a station playing and its song</source>
        <extracomment>Software centres: the caption of the screenshot of the menu</extracomment>
        <translation>Ponuka v paneli s hrajúcou stanicou a jej piesňou</translation>
    </message>
    <message id="now.too.many.arguments">
        <source>give at most one station</source>
        <extracomment>velmora now: more than one station was given on the command line</extracomment>
        <translation>zadajte najviac jednu stanicu</translation>
    </message>
    <message id="now.unknown.station">
        <source>no station is called “%1” (give a station id or name, e.g. “vltava” or “Rádio_FM”)</source>
        <extracomment>velmora now: the station given on the command line is not in the catalog; %1 is what the user typed</extracomment>
        <translation>žiadna stanica sa nevolá „%1“ (zadajte identifikátor alebo názov stanice, napr. „vltava“ alebo „Rádio_FM“)</translation>
    </message>
    <message id="Velmora">
        <source>Velmora</source>
        <extracomment>Label of the companion control&apos;s button: the application&apos;s name</extracomment>
        <translation>Velmora</translation>
    </message>
    <message id="intent.toggle">
        <source>Play or Stop Radio</source>
        <extracomment>Title of the intent and shortcut that plays the last station or stops the radio; also the name of the companion control</extracomment>
        <translation>Prehrať alebo zastaviť rádio</translation>
    </message>
    <message id="control.description">
        <source>Plays the last station, or stops the radio.</source>
        <extracomment>Description of the companion play/stop control</extracomment>
        <translation>Prehrá poslednú stanicu alebo zastaví rádio.</translation>
    </message>
    <message id="intent.play.station">
        <source>Play Station</source>
        <extracomment>Title of the intent and shortcut that plays a chosen station</extracomment>
        <translation>Prehrať stanicu</translation>
    </message>
    <message id="intent.station">
        <source>Station</source>
        <extracomment>Name of the station parameter and of the station entity type in voice commands and automation shortcuts</extracomment>
        <translation>Stanica</translation>
    </message>
    <message id="intent.stop">
        <source>Stop Radio</source>
        <extracomment>Title of the intent and shortcut that stops the radio</extracomment>
        <translation>Zastaviť rádio</translation>
    </message>
    <message id="playlist.not.available">
        <source>Playlist not available</source>
        <extracomment>Song row (and the now-playing artist) while the playing station publishes no song</extracomment>
        <translation>Zoznam skladieb nie je dostupný</translation>
    </message>
    <message id="touchbar.tap.to.play">
        <source>Tap to play</source>
        <extracomment>Tap to play</extracomment>
        <translation>Ťuknutím spustíte</translation>
    </message>
    <message id="quality.normal">
        <source>Normal quality</source>
        <extracomment>Normal quality</extracomment>
        <translation>Normálna kvalita</translation>
    </message>
    <message id="quality.high">
        <source>High quality</source>
        <extracomment>High quality</extracomment>
        <translation>Vysoká kvalita</translation>
    </message>
    <message id="start.radio.to.see.track">
        <source>Play the radio to see the song</source>
        <extracomment>Play radio to see track ID</extracomment>
        <translation>Pustite rádio a uvidíte skladbu</translation>
    </message>
    <message id="search.spotify">
        <source>Search song on Spotify</source>
        <extracomment>Search song on Spotify</extracomment>
        <translation>Hľadať skladbu na Spotify</translation>
    </message>
    <message id="stop">
        <source>Stop</source>
        <extracomment>Stop playback</extracomment>
        <translation>Zastaviť</translation>
    </message>
    <message id="run.after.login">
        <source>Run after login</source>
        <extracomment>Run after login</extracomment>
        <translation>Spustiť po prihlásení</translation>
    </message>
    <message id="notify.songs">
        <source>Notify about new songs</source>
        <extracomment>Notify about new songs</extracomment>
        <translation>Upozorňovať na nové skladby</translation>
    </message>
    <message id="song.tooltip">
        <source>Click to copy the song</source>
        <extracomment>Song row tooltip</extracomment>
        <translation>Kliknutím skopírujete skladbu</translation>
    </message>
    <message id="station.tooltip">
        <source>Click to play, click again to stop</source>
        <extracomment>Station row tooltip</extracomment>
        <translation>Kliknutím spustíte, ďalším kliknutím zastavíte</translation>
    </message>
    <message id="copy.stream.link">
        <source>Copy stream link</source>
        <extracomment>Copy stream link</extracomment>
        <translation>Kopírovať odkaz na stream</translation>
    </message>
    <message id="settings">
        <source>Settings</source>
        <extracomment>Settings</extracomment>
        <translation>Nastavenia</translation>
    </message>
    <message id="more.actions.hint">
        <source>Hold Alt for more actions</source>
        <extracomment>Press Option for more actions</extracomment>
        <translation>Podržte Alt pre ďalšie akcie</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <extracomment>Quit plz</extracomment>
        <translation>Ukončiť</translation>
    </message>
    <message id="quality">
        <source>Stream quality</source>
        <extracomment>Stream quality</extracomment>
        <translation>Kvalita streamu</translation>
    </message>
    <message id="keyboard.shortcuts">
        <source>Keyboard Shortcuts</source>
        <extracomment>Settings menu row that opens the window in which the global keyboard shortcuts are recorded (an ellipsis follows it), and that window&apos;s title</extracomment>
        <translation>Klávesové skratky</translation>
    </message>
    <message id="developed.by">
        <source>Developed by velmora.app</source>
        <extracomment>&quot;Developed by&quot; followed by the developer&apos;s web domain</extracomment>
        <translation>Vývoj: velmora.app</translation>
    </message>
    <message id="loading">
        <source>Loading…</source>
        <extracomment>Station started, waiting for its audio</extracomment>
        <translation>Načítava sa…</translation>
    </message>
    <message id="shortcut.recording">
        <source>Waiting for a key combo</source>
        <extracomment>Button title while it waits for the user to press the new shortcut</extracomment>
        <translation>Čaká sa na kombináciu kláves</translation>
    </message>
    <message id="shortcut.record">
        <source>Record shortcut</source>
        <extracomment>Button that has no shortcut yet; clicking it starts recording one</extracomment>
        <translation>Nahrať skratku</translation>
    </message>
    <message id="shortcut.toggle">
        <source>Toggle radio stream</source>
        <extracomment>Label of the row whose shortcut starts or stops the radio</extracomment>
        <translation>Spustiť alebo zastaviť rádio</translation>
    </message>
    <message id="shortcut.open">
        <source>Open Velmora</source>
        <extracomment>Label of the row whose shortcut opens the application&apos;s menu in the tray</extracomment>
        <translation>Otvoriť Velmoru</translation>
    </message>
    <message id="shortcut.hint">
        <source>Click a button and press the new shortcut: Ctrl, Alt or Super with a key, or F1–F20 alone. Esc cancels, Backspace removes the shortcut.</source>
        <extracomment>How to record a shortcut: hint line under the shortcut buttons</extracomment>
        <translation>Kliknite na tlačidlo a stlačte novú skratku: Ctrl, Alt alebo Super s klávesom, alebo samotný kláves F1–F20. Esc zruší nahrávanie, Backspace skratku odstráni.</translation>
    </message>
    <message id="shortcut.toggle.description">
        <source>Start or stop the radio</source>
        <extracomment>What the radio&apos;s start/stop shortcut does, as the desktop lists it in its own keyboard shortcut settings</extracomment>
        <translation>Spustiť alebo zastaviť rádio</translation>
    </message>
    <message id="shortcut.open.description">
        <source>Open the Velmora menu</source>
        <extracomment>What the shortcut that opens the application&apos;s tray menu does, as the desktop lists it in its own keyboard shortcut settings</extracomment>
        <translation>Otvoriť ponuku Velmory</translation>
    </message>
    <message id="intent.menu">
        <source>Open Menu</source>
        <extracomment>Title of the intent and shortcut that opens the application&apos;s menu at its tray icon</extracomment>
        <translation>Otvoriť ponuku</translation>
    </message>
    <message id="shortcut.desktop.gnome">
        <source>This desktop does not let programs take global shortcuts, but GNOME&apos;s keyboard settings can run Velmora&apos;s commands on these keys.</source>
        <extracomment>Under the shortcut rows on GNOME, which does not let programs take global shortcuts; the button under it adds them to GNOME&apos;s keyboard settings</extracomment>
        <translation>Toto prostredie nedovoľuje programom prevziať globálne skratky, ale klávesové skratky prostredia GNOME môžu na týchto klávesoch spúšťať príkazy Velmory.</translation>
    </message>
    <message id="shortcut.desktop.gnome.added">
        <source>Added to GNOME Keyboard Shortcuts</source>
        <extracomment>The button after it added the shortcuts to GNOME&apos;s keyboard settings (they follow every change made in this window)</extracomment>
        <translation>Pridané do klávesových skratiek GNOME</translation>
    </message>
    <message id="shortcut.desktop.gnome.add">
        <source>Add to GNOME Keyboard Shortcuts</source>
        <extracomment>Button that adds the recorded shortcuts to GNOME&apos;s keyboard settings as custom shortcuts</extracomment>
        <translation>Pridať do klávesových skratiek GNOME</translation>
    </message>
    <message id="shortcut.desktop.commands">
        <source>This desktop does not let programs take global shortcuts: bind these commands to keys in its own settings.</source>
        <extracomment>Under the shortcut rows on desktops that do not let programs take global shortcuts; the two commands follow</extracomment>
        <translation>Toto prostredie nedovoľuje programom prevziať globálne skratky: priraďte tieto príkazy klávesom v jeho vlastných nastaveniach.</translation>
    </message>
    <message id="shortcut.desktop.copy">
        <source>Copy</source>
        <extracomment>Button beside a command that puts it on the clipboard</extracomment>
        <translation>Kopírovať</translation>
    </message>
</context>
</TS>
