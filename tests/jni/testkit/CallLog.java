package testkit;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** What the test's Java side was asked, and what it answers. */
public final class CallLog {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> answers = new HashMap<>();
    private static final List<WeakReference<Object>> objects = new ArrayList<>();
    private static final String THROW = "!throw";
    private static final String NULL = "!null";

    private CallLog() {}

    public static synchronized void reset() {
        calls.clear();
        answers.clear();
        objects.clear();
    }

    /** Records a call as name(args), texts quoted. */
    public static synchronized void call(String name, Object... args) {
        StringBuilder line = new StringBuilder(name).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(", ");
            Object arg = args[i];
            if (arg instanceof String) {
                line.append('"').append(arg).append('"');
            } else {
                line.append(arg);
            }
        }
        calls.add(line.append(')').toString());
    }

    public static synchronized String[] take() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    /** The next answers of a method; "!throw" makes it throw, "!null" answers null. */
    public static synchronized void answer(String method, String value) {
        answers.put(method, value);
    }

    public static synchronized String reply(String method, String fallback) {
        if (!answers.containsKey(method)) return fallback;
        String value = answers.get(method);
        if (THROW.equals(value)) throw new IllegalStateException(method + " failed");
        return NULL.equals(value) ? null : value;
    }

    public static int replyInt(String method, int fallback) {
        String value = reply(method, null);
        return value == null ? fallback : Integer.parseInt(value);
    }

    /** Keeps an object weakly and gives its index. */
    public static synchronized int register(Object object) {
        objects.add(new WeakReference<>(object));
        return objects.size() - 1;
    }

    public static synchronized Object object(int index) {
        return objects.get(index).get();
    }

    /** Whether nothing holds the object any more, native global references included. */
    public static boolean isCollected(int index) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            System.gc();
            if (object(index) == null) return true;
        }
        return false;
    }

    /** Runs the task on a new Java thread and waits until that thread has ended. */
    public static void onJavaThread(Runnable task) throws InterruptedException {
        Thread thread = new Thread(task, "java-callback");
        thread.start();
        thread.join();
        System.gc();
    }

    public static int threadCount() {
        return Thread.activeCount();
    }
}
