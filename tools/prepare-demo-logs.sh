#!/usr/bin/env bash
# Writes log files named for today into DIR/LOGS of a demo Corvane installation, since files named
# by date cannot be committed as "current": the monthly logs of the core (CORVyymm.LOG), the SMTP
# server (SMTPyymm.LOG), the SMTP end-to-end client (SMTEyymm.LOG), the SMTP relay client
# (SMTCyymm.LOG), the POP3 server (POPyymm.LOG) and the IMAP4 server (IMAPyymm.LOG), Maiser's one
# log (MAISER.LOG) and the weekly Holdgate logs (hgyyww.LOG, ww being the ISO week minus 1, as
# Corvane numbers its week files from 00), from the first of last month (or earlier, as far back as
# the longest log search reaches) up to now. The queue's messages are retried in the last week's
# lines, so a trace tells why each is still there. Lines end in CR LF. The content is made up but
# repeatable (a fixed seed); today's share of it is squeezed into the part of the day that has
# passed, so even just after midnight the current files hold lines.
#   usage: tools/prepare-demo-logs.sh DIR      (for example: tools/prepare-demo-logs.sh demo-run)
#   DEMO_LOGS_NOW="YYYY-MM-DD HH:MM:SS" writes them as of that moment instead of now.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 DIR   (DIR: a Corvane installation folder; DIR/LOGS is created)" >&2
    exit 2
fi
logs=$1/LOGS
mkdir -p "$logs"
# Nothing below draws from RANDOM in a subshell, which bash would seed anew.
RANDOM=1207

now=${DEMO_LOGS_NOW:-$(date '+%Y-%m-%d %H:%M:%S')}
read -r today today_key hours minutes seconds < <(date -d "$now" '+%Y-%m-%d %Y%m%d %H %M %S')
# A message trace reads a week, a log search at most a month and a day.
recent_from=$(date -d "$today -6 days" +%Y%m%d)
max_search_days=31
now_seconds=$((10#$hours * 3600 + 10#$minutes * 60 + 10#$seconds))

# pick VAR LIST: one element of the array LIST into VAR.
pick() {
    local -n into=$1 list=$2
    into=${list[RANDOM % ${#list[@]}]}
}
# The day being written (YYYYMMDD), and how much of it its events are spread over: all of it, or
# up to now for today. Events are placed on a whole day's clock, second 0 to 86399.
day=
day_seconds=86400
begin_day() {
    day=$1 day_seconds=86400
    [ "$day" != "$today_key" ] || day_seconds=$((now_seconds + 1))
}
# coded CODE T TEXT...: a line of the day at second T of its clock, after CODE when not empty.
coded() {
    local code=$1 t=$(($2 * day_seconds / 86400))
    shift 2
    ((t < day_seconds)) || t=$((day_seconds - 1))
    printf '%s%s %02d%02d%02d %s\r\n' "${code:+$code }" "$day" $((t / 3600)) $((t / 60 % 60)) $((t % 60)) "$*"
}
at() { coded "" "$@"; }
# sharp T TEXT...: a line at second T itself, for the queue's retries, which keep their hours;
# those of today still to come are left out.
sharp() {
    local t=$1
    shift
    ((day_seconds == 86400 || t <= now_seconds)) || return 0
    printf '%s %02d%02d%02d %s\r\n' "$day" $((t / 3600)) $((t / 60 % 60)) $((t % 60)) "$*"
}

senders=(news@lists.example.com carol@example.org dave@example.net billing@shop.example
    mailer@bulk.example.biz erin@example.org alerts@monitor.example.net frank@example.com)
recipients=(alice@demo.corvane.test bob@demo.corvane.test admin@demo.corvane.test)
mailboxes=(alice bob Admin alice)
outside=(carol@example.org dave@example.net erin@example.org frank@example.com)
peers=(192.0.2.17 192.0.2.44 198.51.100.8 198.51.100.23 203.0.113.5 203.0.113.91)
clients=(192.168.10.21 192.168.10.34 192.168.10.57 10.20.0.8)
names=(mx.example.org mail.example.net smtp.shop.example out.bulk.example.biz relay.example.com)
maiser_commands=("HELP" "LIST" "SUBSCRIBE news" "UNSUBSCRIBE news" "LOOKUP bob" "RELOAD USERS")

# The core's lines of one day.
core_day() {
    local t=$((6 * 3600 + RANDOM % 3600)) n who
    for ((n = 0; n < 3 + RANDOM % 4 && t < 86399; n++)); do
        case $((RANDOM % 5)) in
            0) at $t "Queue scan: $((RANDOM % 4)) messages waiting" ;;
            1) pick who recipients && at $t "Message delivered locally to $who" ;;
            2) pick who senders && at $t "Message from $who passed to SMTP client" ;;
            3) pick who mailboxes && at $t "POP3 login of $who" ;;
            *) at $t "Maiser: no commands waiting" ;;
        esac
        t=$((t + 1800 + RANDOM % 9000))
    done
    [[ $day < $recent_from ]] && return
    for t in 12600 34200 55800 77400; do
        sharp $t "Local delivery of D0000103 to alice@demo.corvane.test postponed: mailbox in use, retry in 6 hours"
    done
}

# The SMTP server's sessions of one day, mail coming in.
smtp_day() {
    local t=$((7 * 3600 + RANDOM % 3600)) n peer name from to
    for ((n = 0; n < 1 + RANDOM % 3 && t < 86399; n++)); do
        pick peer peers && pick name names && pick from senders
        at $t "[$peer] Connection from $name"
        at $t "[$peer] EHLO $name"
        at $t "[$peer] MAIL FROM:<$from>"
        if ((RANDOM % 4 == 0)); then
            at $t "[$peer] RCPT TO:<nobody@demo.corvane.test>"
            at $t "[$peer] Error: 550 mailbox unavailable"
        else
            pick to recipients
            at $t "[$peer] RCPT TO:<$to>"
            at $((t + 1)) "[$peer] 250 message accepted for delivery"
        fi
        at $((t + 1)) "[$peer] Connection closed"
        t=$((t + 3600 + RANDOM % 14400))
    done
}

# One delivery attempt of a message going out, to the host that takes it; WRITE is at or sharp.
delivery() {
    local write=$1 t=$2 id=$3 from=$4 to=$5 host=$6 peer=$7 reply=$8
    $write $t "$id from <$from> to <$to>"
    $write $t "$id connected to $host [$peer]"
    $write $((t + 1)) "$id $reply"
}

# The SMTP end-to-end client of one day: mail going out straight to each recipient's own host.
smtp_e2e_day() {
    local t=$((8 * 3600 + RANDOM % 3600)) n from to peer id reply
    for ((n = 0; n < 1 + RANDOM % 3 && t < 86399; n++)); do
        pick from recipients && pick to outside && pick peer peers
        printf -v id 'D%07X' $((RANDOM % 256))
        reply="250 2.0.0 accepted, delivered"
        ((RANDOM % 5)) || reply="Error: 550 5.1.1 recipient unknown, returned to sender"
        delivery at $t "$id" "$from" "$to" "mx.${to#*@}" "$peer" "$reply"
        t=$((t + 3600 + RANDOM % 14400))
    done
    [[ $day < $recent_from ]] && return
    for t in 10800 25200 39600 54000 68400 82800; do
        delivery sharp $t D0000101 alice@demo.corvane.test bob@example.org mx.example.org 192.0.2.17 \
            "451 4.7.1 greylisted, try again later: deferred, next attempt in 4 hours"
    done
}

# The SMTP relay client of one day: mail going out through the relay host.
smtp_relay_day() {
    local t=$((9 * 3600 + RANDOM % 3600)) n from to id
    for ((n = 0; n < 1 + RANDOM % 2 && t < 86399; n++)); do
        pick from recipients && pick to outside
        printf -v id 'D%07X' $((RANDOM % 256))
        delivery at $t "$id" "$from" "$to" relay.example.com 198.51.100.23 "250 2.0.0 queued by the relay"
        t=$((t + 3600 + RANDOM % 21600))
    done
    [[ $day < $recent_from ]] && return
    for t in 16200 37800 59400 81000; do
        delivery sharp $t D0000102 bob@demo.corvane.test postmaster@example.net relay.example.com \
            198.51.100.23 "Error: 452 4.3.1 insufficient system storage: deferred, next attempt in 6 hours"
    done
}

# The POP3 server of one day: mailbox owners collecting their mail.
pop3_day() {
    local t=$((6 * 3600 + RANDOM % 3600)) n peer who
    for ((n = 0; n < 2 + RANDOM % 4 && t < 86399; n++)); do
        pick peer clients && pick who mailboxes
        at $t "[$peer] Connection"
        at $t "[$peer] USER $who"
        if ((RANDOM % 8 == 0)); then
            at $t "[$peer] Error: authentication failed for $who"
        else
            at $t "[$peer] $who@demo.corvane.test logged in, $((RANDOM % 6)) new messages"
            at $((t + 2)) "[$peer] QUIT, $((RANDOM % 3)) messages deleted"
        fi
        at $((t + 2)) "[$peer] Connection closed"
        t=$((t + 2400 + RANDOM % 10800))
    done
}

# The IMAP4 server of one day.
imap_day() {
    local t=$((7 * 3600 + RANDOM % 3600)) n peer who messages logout
    for ((n = 0; n < 1 + RANDOM % 3 && t < 86399; n++)); do
        pick peer clients && pick who mailboxes
        messages=$((RANDOM % 30)) logout=$((t + 900 + RANDOM % 2700))
        at $t "[$peer] Connection"
        at $t "[$peer] A001 LOGIN $who"
        at $t "[$peer] A001 OK $who@demo.corvane.test logged in"
        at $((t + 1)) "[$peer] A002 SELECT INBOX: $messages messages"
        at $logout "[$peer] A003 LOGOUT"
        t=$((t + 5400 + RANDOM % 14400))
    done
}

# Maiser of one day: the mail commands it answered.
maiser_day() {
    local t=$((10 * 3600 + RANDOM % 7200)) n who command
    for ((n = 0; n < 1 + RANDOM % 2 && t < 86399; n++)); do
        pick who recipients && pick command maiser_commands
        at $t "Command mail from $who"
        if [ "$command" = "RELOAD USERS" ] && [ "$who" != admin@demo.corvane.test ]; then
            at $t "Error: $command refused, wrong password"
        else
            at $t "$command: reply sent to $who"
        fi
        t=$((t + 7200 + RANDOM % 21600))
    done
}

# One day of Holdgate: each connection is a "_" line and Holdgate's decision: N refused (new
# sender, greylisted), O already on the OK list, U unlocked after a retry, W whitelisted, L an
# unlocked sender moved to the whitelist; now and then H, its housekeeping.
holdgate_day() {
    local t=$((5 * 3600 + RANDOM % 1800)) n peer from to name
    for ((n = 0; n < 12 + RANDOM % 10 && t < 86399; n++)); do
        pick peer peers && pick from senders && pick to recipients && pick name names
        coded _ $t "connection from $peer [$name]"
        case $((RANDOM % 10)) in
            0 | 1 | 2) coded N $t "$peer <$from> -> <$to> greylisted, try again later" ;;
            3 | 4 | 5) coded O $t "$peer <$from> -> <$to> on OK list" ;;
            6 | 7)
                coded U $t "$peer <$from> -> <$to> unlocked after retry"
                if ((RANDOM % 3 == 0)); then coded L $t "$peer <$from> moved to whitelist"; fi
                ;;
            *) coded W $t "$peer <$from> -> <$to> whitelisted" ;;
        esac
        if ((RANDOM % 15 == 0)); then coded H $((t + 2)) "expired $((RANDOM % 20)) greylist entries"; fi
        t=$((t + 600 + RANDOM % 4800))
    done
}

# Every day from the earlier of the first of last month and the first day a search of the longest
# span reaches, up to today, each in the files of its month and its week; a file is emptied when
# first written.
first=$(date -d "${today%-*}-01 -1 month" +%Y-%m-%d)
reach=$(date -d "$today -$((max_search_days - 1)) days" +%Y-%m-%d)
[[ ! $reach < $first ]] || first=$reach
declare -A written
open_log() {
    [[ -v written[$1] ]] || { : >"$1" && written[$1]=1; }
}
for ((i = 0; ; i++)); do
    read -r key month year week < <(date -d "$first +$i days" '+%Y%m%d %y%m %y %V')
    [[ ! $key > $today_key ]] || break
    begin_day "$key"
    printf -v holdgate '%s/hg%s%02d.LOG' "$logs" "$year" $((10#$week - 1))
    for log in "CORV$month:core_day" "SMTP$month:smtp_day" "SMTE$month:smtp_e2e_day" \
        "SMTC$month:smtp_relay_day" "POP$month:pop3_day" "IMAP$month:imap_day" "MAISER:maiser_day"; do
        open_log "$logs/${log%%:*}.LOG"
        ${log##*:} >>"$logs/${log%%:*}.LOG"
    done
    open_log "$holdgate"
    holdgate_day >>"$holdgate"
done
# The queue's retries fall among the day's other lines; a stable sort on the stamp puts them in
# place and keeps the order of lines of the same second. Holdgate's lines start with their code.
for log in "${!written[@]}"; do
    [[ $log == */hg* ]] || LC_ALL=C sort -s -k1,2 -o "$log" "$log"
done
