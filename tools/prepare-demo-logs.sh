#!/usr/bin/env bash
# Writes log files named for today into DIR/LOGS of a demo Corvane installation, since files named
# by date cannot be committed as "current": the core log (CORVyymm.LOG) and the SMTP server log
# (SMTPyymm.LOG) of this and the previous month, and the Holdgate log (hgyyww.LOG, ww being the
# ISO week minus 1, as Corvane numbers its week files from 00) of this and the previous week.
# Lines end in CR LF. The content is made up but repeatable (a fixed seed).
#   usage: tools/prepare-demo-logs.sh DIR      (for example: tools/prepare-demo-logs.sh demo-run)
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 DIR   (DIR: a Corvane installation folder; DIR/LOGS is created)" >&2
    exit 2
fi
logs=$1/LOGS
mkdir -p "$logs"
RANDOM=1207

today=$(date +%Y-%m-%d)
now_seconds=$((10#$(date +%H) * 3600 + 10#$(date +%M) * 60 + 10#$(date +%S)))

line() { printf '%s\r\n' "$*"; }
pick() {
    local -n list=$1
    printf '%s' "${list[RANDOM % ${#list[@]}]}"
}
clock() { printf '%02d%02d%02d' $(($1 / 3600)) $(($1 / 60 % 60)) $(($1 % 60)); }

senders=(news@lists.example.com carol@example.org dave@example.net billing@shop.example
    mailer@bulk.example.biz erin@example.org alerts@monitor.example.net frank@example.com)
recipients=(alice@demo.corvane.test bob@demo.corvane.test admin@demo.corvane.test)
peers=(192.0.2.17 192.0.2.44 198.51.100.8 198.51.100.23 203.0.113.5 203.0.113.91)
names=(mx.example.org mail.example.net smtp.shop.example out.bulk.example.biz relay.example.com)

# One day of a month log: the core log's lines, then the SMTP server's sessions.
core_day() {
    local day=$1 last=$2 t=$((6 * 3600 + RANDOM % 3600)) n
    for ((n = 0; n < 3 + RANDOM % 4 && t < last; n++)); do
        case $((RANDOM % 5)) in
            0) line "$day $(clock $t) Queue scan: $((RANDOM % 4)) messages waiting" ;;
            1) line "$day $(clock $t) Message delivered locally to $(pick recipients)" ;;
            2) line "$day $(clock $t) Message from $(pick senders) passed to SMTP client" ;;
            3) line "$day $(clock $t) POP3 login of $(pick recipients | cut -d@ -f1)" ;;
            *) line "$day $(clock $t) Maiser: no commands waiting" ;;
        esac
        t=$((t + 1800 + RANDOM % 9000))
    done
}
smtp_day() {
    local day=$1 last=$2 t=$((7 * 3600 + RANDOM % 3600)) n peer
    for ((n = 0; n < 1 + RANDOM % 3 && t < last; n++)); do
        peer=$(pick peers)
        line "$day $(clock $t) [$peer] Connection from $(pick names)"
        line "$day $(clock $t) [$peer] EHLO $(pick names)"
        line "$day $(clock $t) [$peer] MAIL FROM:<$(pick senders)>"
        if ((RANDOM % 4 == 0)); then
            line "$day $(clock $t) [$peer] RCPT TO:<nobody@demo.corvane.test>"
            line "$day $(clock $t) [$peer] Error: 550 mailbox unavailable"
        else
            line "$day $(clock $t) [$peer] RCPT TO:<$(pick recipients)>"
            line "$day $(clock $((t + 1))) [$peer] 250 message accepted for delivery"
        fi
        line "$day $(clock $((t + 1))) [$peer] Connection closed"
        t=$((t + 3600 + RANDOM % 14400))
    done
}

# The month that holds $1 (a date), up to its last day or up to now for the current month.
month_logs() {
    local first=$1 stamp days d day last
    stamp=$(date -d "$first" +%y%m)
    days=$(date -d "$first +1 month -1 day" +%d)
    : >"$logs/CORV$stamp.LOG"
    : >"$logs/SMTP$stamp.LOG"
    for ((d = 1; d <= 10#$days; d++)); do
        day=$(date -d "$first +$((d - 1)) days" +%Y%m%d)
        [ "$day" -le "$(date +%Y%m%d)" ] || break
        last=86399
        [ "$day" != "$(date +%Y%m%d)" ] || last=$now_seconds
        core_day "$day" "$last" >>"$logs/CORV$stamp.LOG"
        smtp_day "$day" "$last" >>"$logs/SMTP$stamp.LOG"
    done
}

# One day of Holdgate: each connection is a "_" line and Holdgate's decision: N refused (new
# sender, greylisted), O already on the OK list, U unlocked after a retry, W whitelisted, L an
# unlocked sender moved to the whitelist; now and then H, its housekeeping.
holdgate_day() {
    local day=$1 last=$2 t=$((5 * 3600 + RANDOM % 1800)) n peer from to
    for ((n = 0; n < 12 + RANDOM % 10 && t < last; n++)); do
        peer=$(pick peers) from=$(pick senders) to=$(pick recipients)
        line "_ $day $(clock $t) connection from $peer [$(pick names)]"
        case $((RANDOM % 10)) in
            0 | 1 | 2) line "N $day $(clock $t) $peer <$from> -> <$to> greylisted, try again later" ;;
            3 | 4 | 5) line "O $day $(clock $t) $peer <$from> -> <$to> on OK list" ;;
            6 | 7)
                line "U $day $(clock $t) $peer <$from> -> <$to> unlocked after retry"
                if ((RANDOM % 3 == 0)); then line "L $day $(clock $t) $peer <$from> moved to whitelist"; fi
                ;;
            *) line "W $day $(clock $t) $peer <$from> -> <$to> whitelisted" ;;
        esac
        if ((RANDOM % 15 == 0)); then line "H $day $(clock $((t + 2))) expired $((RANDOM % 20)) greylist entries"; fi
        t=$((t + 600 + RANDOM % 4800))
    done
}

# The Holdgate week file of the date $1, from that week's Monday up to its Sunday or up to now.
week_log() {
    local date=$1 monday name d day last week
    week=$((10#$(date -d "$date" +%V) - 1))
    name=$(printf 'hg%s%02d.LOG' "$(date -d "$date" +%y)" "$week")
    monday=$(date -d "$date -$(($(date -d "$date" +%u) - 1)) days" +%Y-%m-%d)
    : >"$logs/$name"
    for ((d = 0; d < 7; d++)); do
        day=$(date -d "$monday +$d days" +%Y%m%d)
        [ "$day" -le "$(date +%Y%m%d)" ] || break
        last=86399
        [ "$day" != "$(date +%Y%m%d)" ] || last=$now_seconds
        holdgate_day "$day" "$last" >>"$logs/$name"
    done
}

this_month=$(date +%Y-%m-01)
month_logs "$(date -d "$this_month -1 month" +%Y-%m-%d)"
month_logs "$this_month"
week_log "$(date -d "$today -7 days" +%Y-%m-%d)"
week_log "$today"
