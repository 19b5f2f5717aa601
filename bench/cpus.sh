# Sourced by the compare scripts: which processors to pin the runs to, chosen from those this shell
# may use, by how idle they were over a short look.

# The processors a taskset list (0-3,8,10-11) names, one a line.
cpu_list_numbers() {
    tr ',' '\n' <<<"$1" | awk -F- 'NF == 2 { for (i = $1; i <= $2; ++i) print i; next } NF == 1 { print $1 }'
}

# most_idle_cpus N [LIST]: the N processors of LIST (default: those this shell may use) that were the
# most idle over half a second, as a taskset list; all of them if LIST has N or fewer.
most_idle_cpus() {
    local count=$1 allowed=${2:-$(taskset -cp $$ | sed 's/.*: //')} before
    before=$(grep '^cpu[0-9]' /proc/stat)
    sleep 0.5
    {
        echo "$before"
        echo "--"
        grep '^cpu[0-9]' /proc/stat
    } | awk -v allowed="$(cpu_list_numbers "$allowed" | tr '\n' ' ')" -v count="$count" '
        BEGIN { n = split(allowed, a, " "); for (i = 1; i <= n; ++i) ok[a[i]] = 1 }
        $1 == "--" { second = 1; next }
        { cpu = substr($1, 4); if (!(cpu in ok)) next
          idle = $5 + $6; total = 0; for (i = 2; i <= NF; ++i) total += $i
          if (!second) { idle0[cpu] = idle; total0[cpu] = total }
          else print (total - total0[cpu] > 0 ? (idle - idle0[cpu]) / (total - total0[cpu]) : 1), cpu }' |
        sort -k1,1gr -k2,2n | head -n "$count" | awk '{ print $2 }' | sort -n | paste -sd, -
}
