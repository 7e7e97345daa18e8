// Filters the log text shown on the status page.
//
// filterText(textarea, field) shows only the lines of the log that hold the field's text or,
// when the field is empty, only the lines that report errors or notifications. Filtering again
// with the same text brings the whole log back.
function filterText(textarea, field) {
    if (textarea.corvaneWholeLog === undefined) {
        textarea.corvaneWholeLog = textarea.value;
    }
    var wanted = field.value;
    if (textarea.corvaneFilter === wanted) {
        textarea.value = textarea.corvaneWholeLog;
        textarea.corvaneFilter = undefined;
        return;
    }
    var notable = /error|fail|warn|notif|denied|refus|reject|timeout|unable/i;
    var lines = textarea.corvaneWholeLog.split(/\r\n|\r|\n/);
    var kept = [];
    for (var i = 0; i < lines.length; i++) {
        var line = lines[i];
        if (wanted === "" ? notable.test(line) : line.indexOf(wanted) >= 0) {
            kept.push(line);
        }
    }
    textarea.value = kept.join("\r\n");
    textarea.corvaneFilter = wanted;
}
