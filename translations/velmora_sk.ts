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
        <extracomment>Name of the shortcut that starts or stops the radio: the label of its row in the Keyboard Shortcuts window and its name in the desktop&apos;s own list of shortcuts</extracomment>
        <translation>Spustiť alebo zastaviť rádio</translation>
    </message>
    <message id="shortcut.open">
        <source>Open Velmora</source>
        <extracomment>Name of the shortcut that opens the application&apos;s menu in the tray: the label of its row in the Keyboard Shortcuts window and its name in the desktop&apos;s own list of shortcuts</extracomment>
        <translation>Otvoriť Velmoru</translation>
    </message>
    <message id="shortcut.hint">
        <source>Click a button and press the new shortcut: Ctrl, Alt or Super with a key, or F1–F20 alone or with Shift. Esc cancels, Backspace or Delete removes the shortcut.</source>
        <extracomment>How to record a shortcut: hint line under the shortcut buttons</extracomment>
        <translation>Kliknite na tlačidlo a stlačte novú skratku: Ctrl, Alt alebo Super s klávesom, alebo samotný kláves F1–F20, aj so Shift. Esc zruší nahrávanie, Backspace alebo Delete skratku odstráni.</translation>
    </message>
    <message id="cli.no.arguments">
        <source>takes no arguments</source>
        <extracomment>velmora stop/toggle/shortcuts: the command was given arguments</extracomment>
        <translation>neprijíma žiadne argumenty</translation>
    </message>
    <message id="cli.not.started">
        <source>Velmora is not running and could not be started</source>
        <extracomment>velmora play/stop/…: no Velmora was running, and the one this command started did not come up</extracomment>
        <translation>Velmora nie je spustená a nepodarilo sa ju spustiť</translation>
    </message>
    <message id="cli.station.too.long">
        <source>no station matches a text of %1 characters</source>
        <oldsource>no station matches a text of %n characters</oldsource>
        <extracomment>velmora play: the station text is longer than any station name; %1 is its length, always more than 1024</extracomment>
        <translation>žiadna stanica nezodpovedá textu s %1 znakmi</translation>
    </message>
    <message id="cli.station.unknown">
        <source>no station matches “%1”</source>
        <extracomment>velmora play: no station has this id or name; %1 is what the user typed</extracomment>
        <translation>žiadna stanica nezodpovedá „%1“</translation>
    </message>
    <message id="cli.station.ambiguous">
        <source>“%1” matches several stations: %2</source>
        <extracomment>velmora play: the text is part of several station names; %1 is what the user typed, %2 the names, separated by commas</extracomment>
        <translation>„%1“ zodpovedá viacerým staniciam: %2</translation>
    </message>
    <message id="cli.phrase.too.long">
        <source>no shortcut phrase has %1 characters</source>
        <oldsource>no shortcut phrase has %n characters</oldsource>
        <extracomment>velmora say: the phrase is longer than any shortcut phrase; %1 is its length, always more than 1024</extracomment>
        <translation>žiadna fráza skratky nemá %1 znakov</translation>
    </message>
    <message id="cli.phrase.unknown">
        <source>no shortcut phrase “%1”</source>
        <extracomment>velmora say: the phrase is none of those that &quot;velmora shortcuts&quot; lists; %1 is what the user typed</extracomment>
        <translation>fráza skratky „%1“ neexistuje</translation>
    </message>
    <message id="cli.search.needs.text">
        <source>--search needs a text</source>
        <extracomment>velmora stations: --search was the last argument; &quot;--search&quot; is the option and stays</extracomment>
        <translation>--search potrebuje text</translation>
    </message>
    <message id="cli.unexpected.argument">
        <source>unexpected argument “%1”</source>
        <extracomment>velmora stations: an argument that is no option of the command; %1 is that argument</extracomment>
        <translation>neočakávaný argument „%1“</translation>
    </message>
    <message id="cli.play.no.station">
        <source>which station? “velmora stations” lists them</source>
        <extracomment>velmora play: no station was given. &quot;velmora stations&quot; is a command and stays</extracomment>
        <translation>ktorú stanicu? vypíše ich „velmora stations“</translation>
    </message>
    <message id="cli.say.no.phrase">
        <source>which phrase? “velmora shortcuts” lists them</source>
        <extracomment>velmora say: no phrase was given. &quot;velmora shortcuts&quot; is a command and stays</extracomment>
        <translation>akú frázu? vypíše ich „velmora shortcuts“</translation>
    </message>
    <message id="cli.help.intents">
        <source>Intents (each starts Velmora when it is not running):</source>
        <extracomment>velmora --help: heading of the intent commands</extracomment>
        <translation>Ovládanie Velmory (každý príkaz ju spustí, ak nebeží):</translation>
    </message>
    <message id="cli.help.play.syntax">
        <source>play STATION</source>
        <extracomment>velmora --help: how to call the play command. &quot;play&quot; is the command and stays; STATION may be translated (in capitals, as elsewhere in the help)</extracomment>
        <translation>play STANICA</translation>
    </message>
    <message id="cli.help.play">
        <source>play a station, given by its id or its name</source>
        <extracomment>velmora --help: what &quot;velmora play&quot; does</extracomment>
        <translation>prehrá stanicu zadanú identifikátorom alebo názvom</translation>
    </message>
    <message id="cli.help.stop">
        <source>stop the radio</source>
        <extracomment>velmora --help: what &quot;velmora stop&quot; does</extracomment>
        <translation>zastaví rádio</translation>
    </message>
    <message id="cli.help.toggle">
        <source>play the last station, or stop the radio</source>
        <extracomment>velmora --help: what &quot;velmora toggle&quot; does</extracomment>
        <translation>prehrá poslednú stanicu alebo zastaví rádio</translation>
    </message>
    <message id="cli.help.stations.syntax">
        <source>stations [--search TEXT]</source>
        <extracomment>velmora --help: how to call the stations command. &quot;stations&quot; and &quot;--search&quot; stay; TEXT may be translated (in capitals)</extracomment>
        <translation>stations [--search TEXT]</translation>
    </message>
    <message id="cli.help.stations">
        <source>list the stations (id and name), or those whose name contains TEXT (case and accents ignored)</source>
        <extracomment>velmora --help: what &quot;velmora stations&quot; does; TEXT as in &quot;stations [--search TEXT]&quot;</extracomment>
        <translation>vypíše stanice (identifikátor a názov) alebo tie, ktorých názov obsahuje TEXT (bez ohľadu na veľkosť písmen a diakritiku)</translation>
    </message>
    <message id="cli.help.shortcuts">
        <source>list the phrases that “say” understands</source>
        <extracomment>velmora --help: what &quot;velmora shortcuts&quot; does. &quot;say&quot; is a command and stays</extracomment>
        <translation>vypíše frázy, ktorým rozumie „say“</translation>
    </message>
    <message id="cli.help.say.syntax">
        <source>say PHRASE</source>
        <extracomment>velmora --help: how to call the say command. &quot;say&quot; is the command and stays; PHRASE may be translated (in capitals)</extracomment>
        <translation>say FRÁZA</translation>
    </message>
    <message id="cli.help.say">
        <source>perform a phrase, e.g. velmora say &quot;Play Jazz in Velmora&quot;</source>
        <extracomment>velmora --help: what &quot;velmora say&quot; does; the example command and its phrase stay in English (the phrases are English)</extracomment>
        <translation>vykoná frázu, napr. velmora say &quot;Play Jazz in Velmora&quot;</translation>
    </message>
    <message id="cli.help.usage">
        <source>Usage: velmora [COMMAND] [ARGS]</source>
        <extracomment>First line of &quot;velmora --help&quot;. &quot;velmora&quot; is the program and stays; COMMAND and ARGS stand for what the user types and may be translated (keep them in capitals, the same words as in the rest of the help)</extracomment>
        <translation>Použitie: velmora [PRÍKAZ] [ARGUMENTY]</translation>
    </message>
    <message id="cli.help.no.command">
        <source>Without a command, starts the tray radio player.</source>
        <extracomment>velmora --help: what the program does when it is run without a command</extracomment>
        <translation>Bez príkazu spustí rádioprehrávač v paneli.</translation>
    </message>
    <message id="cli.help.commands">
        <source>Commands:</source>
        <extracomment>velmora --help: heading of the list of commands</extracomment>
        <translation>Príkazy:</translation>
    </message>
    <message id="cli.help.now.syntax">
        <source>now [STATION]</source>
        <extracomment>velmora --help: how to call the now command. &quot;now&quot; is the command and stays; STATION may be translated (in capitals)</extracomment>
        <translation>now [STANICA]</translation>
    </message>
    <message id="cli.help.now">
        <source>print the song on air (station id or name; default: the last station)</source>
        <extracomment>velmora --help: what &quot;velmora now&quot; does</extracomment>
        <translation>vypíše práve hranú pieseň (identifikátor alebo názov stanice; predvolene posledná stanica)</translation>
    </message>
    <message id="cli.help.options">
        <source>Options:</source>
        <extracomment>velmora --help: heading of the list of options</extracomment>
        <translation>Voľby:</translation>
    </message>
    <message id="cli.help.help">
        <source>show this help and exit</source>
        <extracomment>velmora --help: what the --help option does</extracomment>
        <translation>zobrazí túto pomoc a skončí</translation>
    </message>
    <message id="cli.help.version">
        <source>show the version and exit</source>
        <extracomment>velmora --help: what the --version option does</extracomment>
        <translation>zobrazí verziu a skončí</translation>
    </message>
    <message id="cli.unknown.argument">
        <source>unknown argument “%1”; try “velmora --help”</source>
        <extracomment>velmora: the first word on the command line is no command or option; %1 is that word. &quot;velmora --help&quot; is a command and stays</extracomment>
        <translation>neznámy argument „%1“; skúste „velmora --help“</translation>
    </message>
    <message id="control.help.usage">
        <source>Usage: velmora-control [--describe]</source>
        <extracomment>First line of &quot;velmora-control --help&quot;; the program and its option stay as they are</extracomment>
        <translation>Použitie: velmora-control [--describe]</translation>
    </message>
    <message id="control.help">
        <source>Plays the last station in Velmora, or stops the radio (starting Velmora when it is not running). --describe prints the control&apos;s configuration.</source>
        <extracomment>velmora-control --help: what the control does; &quot;--describe&quot; is its option and stays</extracomment>
        <translation>Prehrá poslednú stanicu vo Velmore alebo zastaví rádio (a spustí Velmoru, ak nebeží). --describe vypíše nastavenie ovládača.</translation>
    </message>
    <message id="control.unknown.argument">
        <source>unknown argument “%1”; try “velmora-control --help”</source>
        <extracomment>velmora-control: an argument that is not its option; %1 is that argument. &quot;velmora-control --help&quot; is a command and stays</extracomment>
        <translation>neznámy argument „%1“; skúste „velmora-control --help“</translation>
    </message>
    <message id="bus.none">
        <source>no D-Bus session bus</source>
        <extracomment>A command-line request found no D-Bus session bus to reach Velmora through</extracomment>
        <translation>nie je k dispozícii relačná zbernica D-Bus</translation>
    </message>
    <message id="bus.cannot.start">
        <source>Velmora is not running and the session bus cannot start it</source>
        <extracomment>A command-line request found no Velmora, and the session bus has no way to start it (no activation file)</extracomment>
        <translation>Velmora nie je spustená a relačná zbernica ju nevie spustiť</translation>
    </message>
    <message id="bus.unreachable">
        <source>Velmora could not be reached: %1</source>
        <extracomment>A command-line request failed on the bus for another reason; %1 is the bus&apos;s own message (often English)</extracomment>
        <translation>s Velmorou sa nepodarilo spojiť: %1</translation>
    </message>
    <message id="bus.not.running">
        <source>Velmora is not running</source>
        <extracomment>A command-line request found no Velmora on the session bus</extracomment>
        <translation>Velmora nie je spustená</translation>
    </message>
    <message id="bus.went.away">
        <source>the session bus went away</source>
        <extracomment>The D-Bus session bus closed while a command-line request waited for Velmora</extracomment>
        <translation>relačná zbernica sa odpojila</translation>
    </message>
    <message id="bus.no.answer">
        <source>Velmora did not answer</source>
        <extracomment>Velmora did not answer a command-line request in time</extracomment>
        <translation>Velmora neodpovedala</translation>
    </message>
    <message id="app.no.display">
        <source>no X display (DISPLAY is not set); the tray player needs X11 or XWayland</source>
        <extracomment>velmora started without an X display. &quot;DISPLAY&quot; is the environment variable and stays</extracomment>
        <translation>chýba X displej (premenná DISPLAY nie je nastavená); prehrávač v paneli potrebuje X11 alebo XWayland</translation>
    </message>
    <message id="app.already.running">
        <source>Velmora is already running</source>
        <extracomment>A second velmora was started while the tray player runs; it exits</extracomment>
        <translation>Velmora už beží</translation>
    </message>
    <message id="key.super">
        <source>Super</source>
        <extracomment>The Super (Windows, logo) key as a modifier of a keyboard shortcut, as in &quot;Super+F5&quot;; the name the desktop uses for it</extracomment>
        <translation>Super</translation>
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
    <message id="cli.help.menu">
        <source>open Velmora&apos;s menu at its tray icon (or close it)</source>
        <extracomment>velmora --help: what &quot;velmora menu&quot; does</extracomment>
        <translation>otvorí ponuku Velmory pri jej ikone v paneli (alebo ju zatvorí)</translation>
    </message>
    <message id="bus.start.failed">
        <source>Velmora could not start: %1</source>
        <extracomment>The Velmora that a command-line request started ended at once; %1 is its own reason (e.g. that there is no X display)</extracomment>
        <translation>Velmora sa nemohla spustiť: %1</translation>
    </message>
    <message id="app.display.unreachable">
        <source>cannot open the X display “%1”; the tray player needs X11 or XWayland</source>
        <extracomment>velmora could not open the X display named by %1 (the DISPLAY variable&apos;s value, e.g. &quot;:0&quot;)</extracomment>
        <translation>nedá sa otvoriť X displej „%1“; prehrávač v paneli potrebuje X11 alebo XWayland</translation>
    </message>
</context>
</TS>
