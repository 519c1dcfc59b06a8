class com.kp.Greeter {
    var who:String;
    function Greeter(name:String) { who = name; }
    function greet():String { return "Hello, " + who; }
}
