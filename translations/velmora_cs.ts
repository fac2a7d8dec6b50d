<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs">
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
        <translation>Slovenský a český veřejnoprávní rozhlas v panelu</translation>
    </message>
    <message id="desktop.keywords">
        <source>radio;stream;music;</source>
        <extracomment>Search words for the program in the desktop&apos;s application menu: words separated by semicolons, with a semicolon at the end</extracomment>
        <translation>rádio;stream;hudba;</translation>
    </message>
    <message id="desktop.control.keywords">
        <source>radio;play;stop;Velmora;</source>
        <extracomment>Search words for the companion control (Play or Stop Radio) in the desktop&apos;s application menu: words separated by semicolons, with a semicolon at the end</extracomment>
        <translation>rádio;přehrát;zastavit;Velmora;</translation>
    </message>
    <message id="metainfo.description">
        <source>Velmora plays the live streams of fourteen public radio stations, seven Slovak and seven Czech, from an icon in the desktop&apos;s tray, and shows the song that is on air.</source>
        <extracomment>Software centres: the first paragraph of the program&apos;s description</extracomment>
        <translation>Velmora přehrává živé vysílání čtrnácti veřejnoprávních rozhlasových stanic, sedmi slovenských a sedmi českých, z ikony v panelu pracovní plochy a ukazuje píseň, která právě hraje.</translation>
    </message>
    <message id="metainfo.feature.controls">
        <source>Start, stop and switch stations from the tray menu, from two global keyboard shortcuts and from the media keys</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Spouštějte, zastavujte a přepínejte stanice z nabídky v panelu, dvěma globálními klávesovými zkratkami a multimediálními klávesami</translation>
    </message>
    <message id="metainfo.feature.song">
        <source>The song on air in the menu and in the desktop&apos;s now-playing display, with an optional notification for each new song</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Právě hraná píseň v nabídce i v přehledu přehrávání pracovní plochy, volitelně s oznámením o každé nové písni</translation>
    </message>
    <message id="metainfo.feature.copy">
        <source>Copy the song, or search it on Spotify</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Zkopírujte píseň, nebo ji vyhledejte na Spotify</translation>
    </message>
    <message id="metainfo.feature.quality">
        <source>Normal or high stream quality</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Normální nebo vysoká kvalita streamu</translation>
    </message>
    <message id="metainfo.feature.commands">
        <source>Commands for scripts and voice assistants: play a station, stop, toggle, and print the song on air</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Příkazy pro skripty a hlasové asistenty: přehrát stanici, zastavit, přepnout a vypsat právě hranou píseň</translation>
    </message>
    <message id="metainfo.feature.control">
        <source>A companion launcher that plays the last station or stops the radio</source>
        <extracomment>Software centres: one item of the program&apos;s list of features</extracomment>
        <translation>Doprovodný spouštěč, který přehraje poslední stanici, nebo zastaví rádio</translation>
    </message>
    <message id="metainfo.screenshot.menu">
        <source>The tray menu with a station playing and its song</source>
        <extracomment>Software centres: the caption of the screenshot of the menu</extracomment>
        <translation>Nabídka v panelu s hrající stanicí a její písní</translation>
    </message>
    <message id="now.too.many.arguments">
        <source>give at most one station</source>
        <extracomment>velmora now: more than one station was given on the command line</extracomment>
        <translation>zadejte nejvýše jednu stanici</translation>
    </message>
    <message id="now.unknown.station">
        <source>no station is called “%1” (give a station id or name, e.g. “vltava” or “Rádio_FM”)</source>
        <extracomment>velmora now: the station given on the command line is not in the catalog; %1 is what the user typed</extracomment>
        <translation>žádná stanice se nejmenuje „%1“ (zadejte identifikátor nebo název stanice, např. „vltava“ nebo „Rádio_FM“)</translation>
    </message>
    <message id="Velmora">
        <source>Velmora</source>
        <extracomment>Label of the companion control&apos;s button: the application&apos;s name</extracomment>
        <translation>Velmora</translation>
    </message>
    <message id="intent.toggle">
        <source>Play or Stop Radio</source>
        <extracomment>Title of the intent and shortcut that plays the last station or stops the radio; also the name of the companion control</extracomment>
        <translation>Přehrát nebo zastavit rádio</translation>
    </message>
    <message id="control.description">
        <source>Plays the last station, or stops the radio.</source>
        <extracomment>Description of the companion play/stop control</extracomment>
        <translation>Přehraje poslední stanici, nebo zastaví rádio.</translation>
    </message>
    <message id="intent.play.station">
        <source>Play Station</source>
        <extracomment>Title of the intent and shortcut that plays a chosen station</extracomment>
        <translation>Přehrát stanici</translation>
    </message>
    <message id="intent.station">
        <source>Station</source>
        <extracomment>Name of the station parameter and of the station entity type in voice commands and automation shortcuts</extracomment>
        <translation>Stanice</translation>
    </message>
    <message id="intent.stop">
        <source>Stop Radio</source>
        <extracomment>Title of the intent and shortcut that stops the radio</extracomment>
        <translation>Zastavit rádio</translation>
    </message>
    <message id="playlist.not.available">
        <source>Playlist not available</source>
        <extracomment>Song row (and the now-playing artist) while the playing station publishes no song</extracomment>
        <translation>Seznam skladeb není dostupný</translation>
    </message>
    <message id="touchbar.tap.to.play">
        <source>Tap to play</source>
        <extracomment>Tap to play</extracomment>
        <translation>Klepnutím spustíte</translation>
    </message>
    <message id="quality.normal">
        <source>Normal quality</source>
        <extracomment>Normal quality</extracomment>
        <translation>Normální kvalita</translation>
    </message>
    <message id="quality.high">
        <source>High quality</source>
        <extracomment>High quality</extracomment>
        <translation>Vysoká kvalita</translation>
    </message>
    <message id="start.radio.to.see.track">
        <source>Play the radio to see the song</source>
        <extracomment>Play radio to see track ID</extracomment>
        <translation>Pusťte rádio a uvidíte skladbu</translation>
    </message>
    <message id="search.spotify">
        <source>Search song on Spotify</source>
        <extracomment>Search song on Spotify</extracomment>
        <translation>Hledat skladbu na Spotify</translation>
    </message>
    <message id="stop">
        <source>Stop</source>
        <extracomment>Stop playback</extracomment>
        <translation>Zastavit</translation>
    </message>
    <message id="run.after.login">
        <source>Run after login</source>
        <extracomment>Run after login</extracomment>
        <translation>Spustit po přihlášení</translation>
    </message>
    <message id="notify.songs">
        <source>Notify about new songs</source>
        <extracomment>Notify about new songs</extracomment>
        <translation>Upozorňovat na nové skladby</translation>
    </message>
    <message id="song.tooltip">
        <source>Click to copy the song</source>
        <extracomment>Song row tooltip</extracomment>
        <translation>Kliknutím zkopírujete skladbu</translation>
    </message>
    <message id="station.tooltip">
        <source>Click to play, click again to stop</source>
        <extracomment>Station row tooltip</extracomment>
        <translation>Kliknutím spustíte, dalším kliknutím zastavíte</translation>
    </message>
    <message id="copy.stream.link">
        <source>Copy stream link</source>
        <extracomment>Copy stream link</extracomment>
        <translation>Kopírovat odkaz na stream</translation>
    </message>
    <message id="settings">
        <source>Settings</source>
        <extracomment>Settings</extracomment>
        <translation>Nastavení</translation>
    </message>
    <message id="more.actions.hint">
        <source>Hold Alt for more actions</source>
        <extracomment>Press Option for more actions</extracomment>
        <translation>Podržte Alt pro další akce</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <extracomment>Quit plz</extracomment>
        <translation>Ukončit</translation>
    </message>
    <message id="quality">
        <source>Stream quality</source>
        <extracomment>Stream quality</extracomment>
        <translation>Kvalita streamu</translation>
    </message>
    <message id="keyboard.shortcuts">
        <source>Keyboard Shortcuts</source>
        <extracomment>Settings menu row that opens the window in which the global keyboard shortcuts are recorded (an ellipsis follows it), and that window&apos;s title</extracomment>
        <translation>Klávesové zkratky</translation>
    </message>
    <message id="developed.by">
        <source>Developed by velmora.app</source>
        <extracomment>&quot;Developed by&quot; followed by the developer&apos;s web domain</extracomment>
        <translation>Vývoj: velmora.app</translation>
    </message>
    <message id="loading">
        <source>Loading…</source>
        <extracomment>Station started, waiting for its audio</extracomment>
        <translation>Načítá se…</translation>
    </message>
    <message id="shortcut.recording">
        <source>Waiting for a key combo</source>
        <extracomment>Button title while it waits for the user to press the new shortcut</extracomment>
        <translation>Čeká se na kombinaci kláves</translation>
    </message>
    <message id="shortcut.record">
        <source>Record shortcut</source>
        <extracomment>Button that has no shortcut yet; clicking it starts recording one</extracomment>
        <translation>Nahrát zkratku</translation>
    </message>
    <message id="shortcut.toggle">
        <source>Toggle radio stream</source>
        <extracomment>Label of the row whose shortcut starts or stops the radio</extracomment>
        <translation>Spustit nebo zastavit rádio</translation>
    </message>
    <message id="shortcut.open">
        <source>Open Velmora</source>
        <extracomment>Label of the row whose shortcut opens the application&apos;s menu in the tray</extracomment>
        <translation>Otevřít Velmoru</translation>
    </message>
    <message id="shortcut.hint">
        <source>Click a button and press the new shortcut: Ctrl, Alt or Super with a key, or F1–F20 alone. Esc cancels, Backspace removes the shortcut.</source>
        <extracomment>How to record a shortcut: hint line under the shortcut buttons</extracomment>
        <translation>Klikněte na tlačítko a stiskněte novou zkratku: Ctrl, Alt nebo Super s klávesou, nebo samotnou klávesu F1–F20. Esc nahrávání zruší, Backspace zkratku odstraní.</translation>
    </message>
    <message id="shortcut.toggle.description">
        <source>Start or stop the radio</source>
        <extracomment>What the radio&apos;s start/stop shortcut does, as the desktop lists it in its own keyboard shortcut settings</extracomment>
        <translation>Spustit nebo zastavit rádio</translation>
    </message>
    <message id="shortcut.open.description">
        <source>Open the Velmora menu</source>
        <extracomment>What the shortcut that opens the application&apos;s tray menu does, as the desktop lists it in its own keyboard shortcut settings</extracomment>
        <translation>Otevřít nabídku Velmory</translation>
    </message>
    <message id="intent.menu">
        <source>Open Menu</source>
        <extracomment>Title of the intent and shortcut that opens the application&apos;s menu at its tray icon</extracomment>
        <translation>Otevřít nabídku</translation>
    </message>
    <message id="shortcut.desktop.gnome">
        <source>This desktop does not let programs take global shortcuts, but GNOME&apos;s keyboard settings can run Velmora&apos;s commands on these keys.</source>
        <extracomment>Under the shortcut rows on GNOME, which does not let programs take global shortcuts; the button under it adds them to GNOME&apos;s keyboard settings</extracomment>
        <translation>Toto prostředí nedovoluje programům převzít globální zkratky, ale klávesové zkratky prostředí GNOME mohou na těchto klávesách spouštět příkazy Velmory.</translation>
    </message>
    <message id="shortcut.desktop.gnome.added">
        <source>Added to GNOME Keyboard Shortcuts</source>
        <extracomment>The button after it added the shortcuts to GNOME&apos;s keyboard settings (they follow every change made in this window)</extracomment>
        <translation>Přidáno do klávesových zkratek GNOME</translation>
    </message>
    <message id="shortcut.desktop.gnome.add">
        <source>Add to GNOME Keyboard Shortcuts</source>
        <extracomment>Button that adds the recorded shortcuts to GNOME&apos;s keyboard settings as custom shortcuts</extracomment>
        <translation>Přidat do klávesových zkratek GNOME</translation>
    </message>
    <message id="shortcut.desktop.commands">
        <source>This desktop does not let programs take global shortcuts: bind these commands to keys in its own settings.</source>
        <extracomment>Under the shortcut rows on desktops that do not let programs take global shortcuts; the two commands follow</extracomment>
        <translation>Toto prostředí nedovoluje programům převzít globální zkratky: přiřaďte tyto příkazy klávesám v jeho vlastním nastavení.</translation>
    </message>
    <message id="shortcut.desktop.copy">
        <source>Copy</source>
        <extracomment>Button beside a command that puts it on the clipboard</extracomment>
        <translation>Kopírovat</translation>
    </message>
</context>
</TS>
